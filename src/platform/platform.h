// The port's seam: everything the show needs from the operating system, the window system and
// the sound device. Only files in src/platform/ include SDL, SDL_mixer, GTK or POSIX headers;
// the rest of the program sees just this header, which is plain C++17.
//
// What a port must supply, by job:
//   files.cpp         program folder, working directory, read-only files, output
//                     folders and files checked before anything is written
//   ticks.cpp         monotonic 10 MHz tick counter
//   window.cpp        video start-up, display modes, the GL window and its context, buffer swap,
//                     pointer, screen saver, off-screen render target
//   events.cpp        the event pump, translated into the show's few event kinds
//   quit_signals.cpp  Ctrl-C, SIGTERM, SIGHUP: the first asks to quit, a second ends the process
//   message_box.cpp   "ERROR" message boxes (also written to stderr)
//   sound.cpp         the music stream
//   picture_blit.cpp  drawing a bitmap straight onto the window (the loading screen)
//   mode_dialog.cpp   the modal display-mode chooser
//   child_input.cpp   helper programs: the video encoder fed through a pipe, then the muxer;
//                     the parts of a capture, which end with the process that started them
//   output_lock.cpp   a lock file that keeps two captures from writing one video
// Lifecycle: InitVideo before any window or mode query; OpenAudio before OpenMusic. Everything
// is released by its Close/Destroy/Quit counterpart, which is safe to call when nothing was made.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace platform {

// ---- program folder, working directory ------------------------------------------------------

// Full path of the running program file (from /proc/self/exe); empty when it cannot be read.
std::string ModulePath();
// Changes the working directory; false when the folder does not exist or cannot be entered.
bool SetWorkingDirectory(const std::string& path);
std::string WorkingDirectory();

// ---- files ----------------------------------------------------------------------------------

// A read-only regular file, open until Close. Any number of Files, in this process or others, may
// read the same path at once. Open never waits and reads nothing before it knows the file is
// regular: a FIFO would hold a plain open or read for good, a device such as /dev/zero never
// ends, and a folder has no bytes to give. Not copyable; closes on destruction.
class File {
  public:
    File() = default;
    ~File();
    File(const File&) = delete;
    File& operator=(const File&) = delete;

    // Closes any open file first. False when path is not a regular file of at most maxBytes
    // bytes that can be opened for reading; Failure() then says why.
    bool Open(const char* path, std::uint64_t maxBytes);
    bool Close();  // false when nothing was open
    bool IsOpen() const { return fd_ >= 0; }
    // Reads from the current position to the end of the file into bytes, which it replaces (a
    // file of the size it had when opened takes one read() for all its bytes). False when
    // nothing is open, the system reports an error, memory runs out, or the file has grown past
    // the maxBytes of Open; bytes then holds what was read before it, and Failure() says why.
    bool ReadToEnd(std::vector<std::uint8_t>& bytes);
    // Why the last Open or ReadToEnd failed, in the words of a content warning: "missing",
    // "not a regular file (a folder)", "a loop of symbolic links", "too large: ...",
    // "cannot be opened: <the system's reason>"; empty after a success.
    const std::string& Failure() const { return failure_; }

  private:
    int fd_ = -1;
    std::uint64_t maxBytes_ = 0;
    std::string failure_;
};

// Why path is no folder, in words that follow "folder is" and match File::Failure's: "missing",
// "a file", "a named pipe", "a loop of symbolic links", "not accessible (<the system's
// reason>)", ...; empty when it is a folder.
std::string FolderFault(const char* path);

// ---- output files ---------------------------------------------------------------------------

// Makes the folder and any missing parents, then creates and removes a file in it. Empty when
// files can be written there, otherwise the system's reason ("Not a directory").
std::string PrepareOutputFolder(const std::string& path);
// Whether the file can be written: created and removed again when it does not exist, opened for
// writing (not changed) when it does. Empty when it can, otherwise the system's reason.
std::string ProbeOutputFile(const std::string& path);

// ---- ticks ----------------------------------------------------------------------------------

constexpr std::uint64_t kTicksPerSecond = 10'000'000;  // 10 MHz, like a performance counter
std::uint64_t ReadTicks();                             // CLOCK_MONOTONIC in 100 ns ticks

// ---- video, display modes, window -----------------------------------------------------------

struct VideoMode {
    int width = 0;
    int height = 0;
    int bitsPerPixel = 0;
    int refreshRate = 0;
};

// Starts the video subsystem; false when there is no display to talk to. allowOffscreen: fall
// back to SDL's off-screen driver (GL through EGL, no window on any screen) without a display.
bool InitVideo(bool allowOffscreen = false);
void QuitVideo();
// A monitor as the video driver reports it: index 0 is the primary one; x, y, width and height
// are its place on the desktop, in the desktop's units (points on a scaled Wayland output).
struct Monitor {
    int index = 0;
    std::string name;  // the output's name ("DUMMY1", "HDMI-1", a model name), may be empty
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
};
std::vector<Monitor> ListMonitors();
// Every mode the monitor reports, in the order it reports them.
std::vector<VideoMode> ListDisplayModes(int display = 0);
std::optional<VideoMode> DesktopDisplayMode(int display = 0);
// The monitor the window lies on (its centre); nothing without a window.
std::optional<int> WindowMonitor();
// The video driver in use ("x11", "wayland", "offscreen", ...); empty before InitVideo.
std::string VideoDriverName();

enum class WindowFrame {
    None,       // borderless: fullscreen, or never shown (off-screen rendering)
    Resizable,  // a window on the desktop that the user or the window manager may resize
};
// Creates the (not yet visible) window, centred on the monitor display, with a double-buffered
// GL 1.x compatibility pixel format: RGB, no alpha, 16-bit depth. width and height are in the
// desktop's units; on a scaled output the window asks for the output's real pixels. samples > 1
// asks for a multisampled pixel format; where the display has none the window is made without
// (WindowSamples says what it got).
bool CreateGLWindow(const char* title, int width, int height, WindowFrame frame, int display = 0,
                    int samples = 0);
// Samples per pixel of the current context's window: 0 when it is not multisampled.
int WindowSamples();
// The most samples an OffscreenTarget can have (GL_EXT_framebuffer_multisample and
// GL_EXT_framebuffer_blit); 0 when it cannot be multisampled. Needs a current context.
int MaxOffscreenSamples();
// The size GL draws on, in pixels: the window's, which may differ from the size asked for (a
// resized window; a fullscreen window where the display did not switch to its mode; a scaled
// output, which gives more pixels than the window's size). 0x0 without a window.
void GetDrawableSize(int& width, int& height);
// Switches the monitor the window lies on to the mode, which must be one of its
// ListDisplayModes() in all four values, and makes the window fullscreen in it; false when the
// monitor has no such mode, refuses it or would take another (the window then stays as it was).
// On Wayland, which has no mode switch (SDL would scale the mode's picture to the output,
// squeezing or stretching it), the window covers the output at the output's own size instead.
bool SwitchDisplayMode(const VideoMode& mode);
// Makes the window cover its monitor at the monitor's own mode (desktop fullscreen): no mode
// switch, so nothing on the screen pauses.
bool CoverMonitor();
bool IsFullscreen();
// Leaves fullscreen (a switched mode goes back to the desktop's) for a framed, resizable window
// of the size, centred on its monitor.
void ShowAsWindow(int width, int height);
// Leaves fullscreen, which restores the desktop's mode; harmless when never switched.
void RestoreDisplayMode();
bool CreateGLContext();
bool MakeGLContextCurrent();
// True when the current context has the pixel format asked for (double buffer, depth >= 16).
bool HasRequestedPixelFormat();
void ShowGLWindow();
void SwapGLBuffers();
void DestroyGLContext();
void DestroyGLWindow();
bool HasGLWindow();
bool HasGLContext();

// The window's icon, for docks and task switchers: RGBA pixels (8 bits each, top row first).
void SetWindowIcon(const std::vector<std::uint8_t>& rgba, int width, int height);

void ShowPointer(bool visible);
// Moves the pointer to window coordinates (x, y).
void WarpPointer(int x, int y);
void DisableScreenSaver();

// An off-screen GL framebuffer (RGB without alpha, 16-bit depth) that the show draws into
// instead of the window; bound while it exists. Needs a current context.
class OffscreenTarget {
  public:
    OffscreenTarget() = default;
    ~OffscreenTarget();
    OffscreenTarget(const OffscreenTarget&) = delete;
    OffscreenTarget& operator=(const OffscreenTarget&) = delete;

    // pixelBuffers false keeps every read synchronous (the tests compare both ways). samples > 1
    // (at most MaxOffscreenSamples()) draws into multisampled buffers, resolved into a plain one
    // by a blit before each read.
    bool Create(int width, int height, bool pixelBuffers = true, int samples = 0);
    // Reads the whole target as RGB rows, top row first.
    void ReadPixels(std::vector<std::uint8_t>& rgbTopDown) const;

    // Read-back with up to kReadsInFlight pictures in flight: StartRead hands the current picture
    // to one of the pixel buffer objects and returns while the driver still renders and copies
    // it; FinishRead waits for the oldest read started and gives its RGB rows, top row first.
    // Without pixel buffer objects (GL_ARB_pixel_buffer_object) StartRead reads at once into
    // memory, so the same pictures come out in the same order either way. StartRead needs a free
    // slot (ReadsPending() < kReadsInFlight); FinishRead returns false when none is pending or
    // the buffer could not be mapped.
    static constexpr int kReadsInFlight = 2;
    void StartRead();
    bool FinishRead(std::vector<std::uint8_t>& rgbTopDown);
    int ReadsPending() const { return pending_; }
    bool UsesPixelBuffers() const { return pixelBuffers_[0] != 0; }

  private:
    // Binds the plain framebuffer the reads take, holding the multisampled one resolved.
    void Resolve() const;

    unsigned framebuffer_ = 0;  // drawn into
    unsigned colour_ = 0;
    unsigned depth_ = 0;
    unsigned resolveFramebuffer_ = 0;  // multisampled only: read from
    unsigned resolveColour_ = 0;
    int width_ = 0;
    int height_ = 0;
    unsigned pixelBuffers_[kReadsInFlight] = {};
    // Without pixel buffers: the pictures read at once, waiting for FinishRead.
    std::vector<std::uint8_t> readSlots_[kReadsInFlight];
    int oldest_ = 0;   // slot of the oldest read pending
    int pending_ = 0;  // reads started and not yet finished
};

// ---- events ---------------------------------------------------------------------------------

enum class EventKind {
    CloseRequest,  // the window's close button, Alt+F4, or the session asking us to quit
    Minimised,
    Restored,
    KeyDown,  // key: the key code; codes below 256 are the show's (Escape is 27), kPlayerKey*
              // the player's
    KeyUp,
    Resized,       // width, height: the new drawable size in pixels
    PointerMoved,  // x, y: window coordinates
    // Alt+Enter or F11 pressed: full screen to window or back; comes instead of the key's own
    // KeyDown.
    FullscreenToggle,
};

// The player's keys beside the show's own (Space, 32, is one of those): seeking, and F3.
enum PlayerKey : int {
    kPlayerKeyLeft = 256,
    kPlayerKeyRight,
    kPlayerKeyPageUp,
    kPlayerKeyPageDown,
    kPlayerKeyHome,
    kPlayerKeyF3,
};

struct Event {
    EventKind kind = EventKind::CloseRequest;
    int key = 0;
    bool repeat = false;  // KeyDown: the key's own repeat while it is held
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
};

// Takes the next pending event; false when none is pending. Never waits. The first quit signal
// (see WatchQuitSignals) comes as one CloseRequest.
bool PollEvent(Event& event);
// Takes the next event as PollEvent does, waiting for one up to timeoutMs without using the
// processor; false when none came in that time. A quit signal during the wait is reported at
// the latest when the time is up.
bool WaitEvent(Event& event, int timeoutMs);

// ---- quit signals ---------------------------------------------------------------------------

// From this call on (first thing in the program, before SDL starts), Ctrl-C (SIGINT), SIGTERM
// and SIGHUP (the terminal closed) are ours, unless SIGHUP was ignored when the program started
// (nohup): the first of them asks for the orderly shutdown (QuitRequested turns true, PollEvent
// reports a CloseRequest once); a second ends the process at once by the signal's default
// action, after sending SIGTERM to the helper programs still running. A display mode switched
// by the show is not restored then: no window-system call is safe inside a signal handler.
void WatchQuitSignals();
bool QuitRequested();

// ---- message boxes --------------------------------------------------------------------------

// A message box with caption "ERROR" and an OK button; the same line goes to stderr. SDL's box
// while video runs on a display, GTK's once video has been shut down (after a failed window);
// without a display only the stderr line is written. A quit signal while the box is up ends the
// program with status 1, the status of the failure the box reports.
void ShowErrorBox(const char* text);

// ---- sound ----------------------------------------------------------------------------------

struct Music;  // an opened music stream; null means none

// Opens the sound device; false (harmless) when there is none.
bool OpenAudio(int mixRateHz, int channels);
// Closes the device; the music streams opened on it must be freed first.
void CloseAudio();
// True once the opened device has gone away (unplugged, its sound server ended, or left without
// an output); it plays nothing from then on, and the caller closes it (after freeing its music)
// and opens one again when there is one.
bool AudioDeviceLost();
// Opens a music file of at most maxBytes as a stream, read whole as a File reads it; null, with
// the reason in failure (File's words, or the sound library's), when the device is missing or the
// file is missing, not a regular file (a FIFO is refused without waiting on it), too large or not
// music.
Music* OpenMusic(const char* path, std::uint64_t maxBytes, std::string& failure);
void PlayMusic(Music* music);  // plays once from the start; harmless with null
// Plays once from the position, in seconds from the start; harmless with null.
void PlayMusicFrom(Music* music, double seconds);
// Where the music is, in seconds from its start, as far as the decoder has gone (it runs ahead of
// what is heard by about one device buffer); -1 when it is not playing or cannot tell.
double MusicPositionSeconds(Music* music);
// Moves the playing music to the position; harmless with null or when it is not playing.
void MoveMusic(Music* music, double seconds);
void HaltMusic(Music* music);  // harmless with null
// Pauses and resumes the playing music where it is; harmless with null.
void PauseMusic(Music* music);
void ResumeMusic(Music* music);
void FreeMusic(Music* music);  // harmless with null

// ---- helper programs ------------------------------------------------------------------------

// The full path of a program found on PATH; empty when there is none.
std::string FindProgram(const std::string& name);

// A helper program (the video encoder, a part of a capture) fed through its standard input. It
// runs in its own process group, so a Ctrl-C in the terminal reaches only the show, which then
// ends the input cleanly. What it writes to stdout and stderr comes back through a pipe and its
// last lines are kept in memory (Output), never in a file: the disk the program writes to may be
// the one that filled up. With a status channel it also gets a pipe as file descriptor 3
// (/dev/fd/3), whose last complete line is kept (StatusLine). Not copyable; Finish (or
// destruction) closes the input and waits.
class ChildInput {
  public:
    ChildInput() = default;
    ~ChildInput();
    ChildInput(const ChildInput&) = delete;
    ChildInput& operator=(const ChildInput&) = delete;

    // argv[0] is the program's path.
    bool Start(const std::vector<std::string>& argv, bool statusChannel = false);
    // False once the program has stopped reading (it failed or ended).
    bool Write(const void* bytes, std::size_t count);
    // Closes the input and waits; the program's exit status, 128 + the signal's number when a
    // signal ended it (as a shell reports it), or -1 when there was no program to wait for.
    int Finish();
    // Without waiting: true once the program has ended, with status set as Finish would. Reads
    // what it wrote so far.
    bool Ended(int& status);
    // Asks the program to stop as a Ctrl-C would (SIGINT); it is in a group of its own, so the
    // terminal's Ctrl-C does not reach it.
    void Interrupt();
    // The end of what it wrote to stdout and stderr (at most kKeptOutputBytes, from a line's
    // start), all of it once it has ended.
    static constexpr std::size_t kKeptOutputBytes = 16384;
    const std::string& Output() const { return output_; }
    // The last complete line written on the status channel, without its newline.
    const std::string& StatusLine() const { return statusLine_; }
    int ProcessId() const { return pid_; }

  private:
    void ReadPipes(bool waitForMore);
    int pid_ = -1;
    int input_ = -1;
    int outputPipe_ = -1;
    int statusPipe_ = -1;
    std::string output_;
    std::string statusLine_;
    std::string statusPartial_;
};

// Runs a helper program that needs no input to its end. Its exit status as Finish gives it, or
// -1 when it could not be started; output (when given) receives the end of what it printed.
int RunProgram(const std::vector<std::string>& argv, std::string* output = nullptr);

// This process's id.
int ProcessId();
// For a process started by another to do part of its work: ends this process (SIGKILL) as soon
// as the thread that started it ends, and at once when parentPid is no longer its parent (it
// ended before this call).
void EndWithParent(int parentPid);

// Keeps a second process from writing the same output: an exclusive lock on a file beside it,
// which holds the owner's process id. The system drops the lock when the owner ends, however it
// ends; Release, or destruction, also removes the file. Not copyable.
class OutputLock {
  public:
    OutputLock() = default;
    ~OutputLock();
    OutputLock(const OutputLock&) = delete;
    OutputLock& operator=(const OutputLock&) = delete;

    enum class Outcome { Taken, Held, Failed };
    // Takes the lock on lockPath, making the file when missing. When Held, holder is the
    // holder's process id (empty when it has not written it yet); when Failed, the system's
    // reason.
    Outcome Take(const std::string& lockPath, std::string& holderOrReason);
    void Release();

  private:
    int fd_ = -1;
    std::string path_;
};

// ---- loading-screen pictures ----------------------------------------------------------------

// A device-independent bitmap: 24-bit pixels in blue-green-red order, bottom row first.
struct Bitmap {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> bgrBottomUp;
};

// Copies the source rectangle of the bitmap (bitmap coordinates, top-left origin) stretched to
// the destination rectangle of the window (window pixels, top-left origin) and shows the result
// at once. Draws straight onto the window without touching any GL state the show uses.
void StretchBlit(const Bitmap& source, int srcX, int srcY, int srcWidth, int srcHeight, int dstX,
                 int dstY, int dstWidth, int dstHeight);
// Forgets what StretchBlit has drawn and clears both of the window's buffers to black (call when
// the loading screen ends). Leaves the show's GL state as it found it.
void EndBlitting();

// ---- display-mode dialog --------------------------------------------------------------------

// Shows the modal chooser: the picture (may be empty), a drop-down of the entries in the given
// order, OK (default, Enter) and Cancel (Escape). preselected < 0 selects nothing; the dialog's
// top-left corner goes to (dialogX, dialogY), or the screen's centre when either is negative.
// Returns the chosen entry's index on OK, or nothing on Cancel, Escape, the window's close
// request or a quit signal (see WatchQuitSignals; the dialog does not open after one). OK
// without a selection does nothing. Needs a display; no GL. The window is off the
// screen when this returns.
std::optional<int> RunModeDialog(const Bitmap& picture, const std::vector<std::string>& entries,
                                 int preselected, int dialogX, int dialogY);
// One monitor's page of the chooser: its line in the monitors' drop-down, its modes' entries in
// list order and the entry preselected when it is chosen (-1: none).
struct ModeDialogMonitor {
    std::string label;
    std::vector<std::string> entries;
    int preselected = -1;
};
struct ModeDialogChoice {
    int monitor = 0;  // index into the pages given
    int entry = 0;    // index into that page's entries
};
// The same over several monitors: with more than one, a drop-down of their labels sits between
// the picture and the modes (the dialog 30 pixels taller), preselectedMonitor chosen, and the
// modes' list shows the chosen monitor's entries. With one it is the dialog above.
std::optional<ModeDialogChoice> RunModeDialog(const Bitmap& picture,
                                              const std::vector<ModeDialogMonitor>& monitors,
                                              int preselectedMonitor, int dialogX, int dialogY);
// False when no display can be reached for the dialog. Starts GTK on first use, keeping the C
// locale.
bool CanShowDialog();

}  // namespace platform
