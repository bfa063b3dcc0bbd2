// The files of one capture beside its output FILE: the lock FILE.lock, which refuses a second
// capture of the same file while this one runs, and a work folder of its own,
// FILE.capture-XXXXXX, that holds every file the capture makes on the way (the encoded video,
// the parts of --jobs, the list that joins them, the output until it is complete). The output is
// renamed into place only when complete; what a failed capture keeps is moved out beside it under
// a name that says what it is. The folder goes when the capture ends; one left by a capture that
// was killed is removed by the next capture of the same file.
#pragma once

#include <string>

#include "platform/platform.h"

class CaptureFiles {
  public:
    explicit CaptureFiles(std::string outputPath);
    // Removes the work folder and what is left in it, then lets go of the lock.
    ~CaptureFiles();
    CaptureFiles(const CaptureFiles&) = delete;
    CaptureFiles& operator=(const CaptureFiles&) = delete;

    // Takes the lock, removes the work folders of captures of this file that did not end, and
    // makes this capture's. False after saying why (another capture holds the lock, or the
    // folder cannot be written).
    bool Claim();

    const std::string& OutputPath() const { return outputPath_; }
    const std::string& WorkFolder() const { return workFolder_; }
    // A file of the work folder.
    std::string WorkPath(const std::string& name) const { return workFolder_ + "/" + name; }
    // Where the output is written until it is complete: in the work folder, with the output's
    // extension, which tells ffmpeg the container.
    std::string PendingOutput() const;
    // Renames the pending output into place. False after naming the reason.
    bool PublishOutput() const;
    // Moves a file of the work folder out beside the output, as FILE + suffix (replacing a file
    // of that name). The new path, or empty after naming the reason.
    std::string Keep(const std::string& workFile, const std::string& suffix) const;

  private:
    void RemoveLeftoverFolders() const;

    std::string outputPath_;
    std::string workFolder_;  // empty until claimed
    platform::OutputLock lock_;
};
