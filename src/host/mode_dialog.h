// The display-mode dialog's logic: the entry text of a mode, the list order, the preselection
// of the desktop's mode and the parse of the chosen entry back into DisplayMode. The window
// itself is platform::RunModeDialog; RunDisplayModeDialog ties the two together.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "demo/demo_state.h"
#include "host/host_state.h"
#include "platform/platform.h"

// The dialog picture and its size; the picture is shown at the dialog's top-left corner.
inline constexpr const char* kDialogPicturePath = "data/2d/setup.jpg";
inline constexpr int kDialogPictureWidth = 400;
inline constexpr int kDialogPictureHeight = 200;

// "%dx%dx%dbpp %dHz" of width, height, bits per pixel and refresh rate, e.g.
// "1024x768x32bpp 85Hz", formatted through a 128-character buffer.
std::string FormatModeEntry(const platform::VideoMode& mode);

// Orders the entries as text, ignoring case, the way a sorted drop-down list keeps them:
// "1024x768..." comes before "640x480..." and "800x600...". Duplicates stay.
void SortModeEntries(std::vector<std::string>& entries);

// Index of the first entry that begins with text (ignoring case), searching from the entry
// after startIndex to the end, then from the top back to startIndex itself. Nothing when no
// entry matches. With startIndex 0, index 0 is found only when no later entry matches.
std::optional<int> FindModeEntry(const std::vector<std::string>& entries, const std::string& text,
                                 int startIndex = 0);

// Reads an entry with "%d%*c%d%*c%d%*s %d%*s" into width, height, bits per pixel and refresh
// rate, in that order. Fields the text does not hold are left as they were; returns how many
// were read.
int ParseModeEntry(const char* text, platform::VideoMode& mode);

// Where the dialog's top-left corner goes on a screen of the given size: ((w - 400) / 2,
// (h - 160) / 2), computed unsigned and halved by a shift, so the 240-pixel-high dialog sits 40
// pixels below the centre. A 1024x768 screen gives (312, 304).
struct DialogOrigin {
    int x = 0;
    int y = 0;
};
DialogOrigin ModeDialogOrigin(int screenWidth, int screenHeight);

// Decodes the dialog picture into a bottom-up blue-green-red bitmap. A missing or undecodable
// file gives an empty bitmap, another size than 400x200 keeps its own; either is warned about
// once. The dialog shows an empty picture area for the first and scales the second.
platform::Bitmap LoadDialogPicture();

// The dialog's list over the given modes: their entries in list order, and the entry of the
// desktop's mode (found with FindModeEntry from index 0) to preselect, -1 when there is no
// desktop mode or no entry for it.
struct ModeList {
    std::vector<std::string> entries;
    int preselected = -1;
};
ModeList MakeModeList(const std::vector<platform::VideoMode>& modes,
                      const std::optional<platform::VideoMode>& desktop);

// A monitor with its modes and its desktop mode, as the dialog lists it.
struct MonitorModes {
    platform::Monitor monitor;
    std::vector<platform::VideoMode> modes;
    std::optional<platform::VideoMode> desktop;
};
// Every monitor of the display with its modes.
std::vector<MonitorModes> ListMonitorModes();
// The monitor's line in the dialog's list of monitors: "0: DUMMY0 1280x1024".
std::string FormatMonitorEntry(const platform::Monitor& monitor);

// The monitor that --display names, by its index ("1") or its name ("DUMMY1"); nothing when no
// monitor has it.
std::optional<int> FindMonitor(const std::vector<platform::Monitor>& monitors,
                               const std::string& text);
// What --list-modes prints: per monitor its line (FormatMonitorEntry, at its place on the
// desktop), then its modes as the dialog lists them, the desktop's mode marked "(current)".
std::string DescribeMonitors(const std::vector<MonitorModes>& monitors);

// Runs the modal dialog over every monitor of the display: the list of the monitor the dialog
// opens on (Host.DisplayMonitor: the primary, or --display's), with its desktop mode
// preselected, and with several monitors a list of them to choose from. OK fills DisplayMode
// and Host.DisplayMonitor and returns 1; Cancel, Escape or a quit signal returns 0 and leaves
// them alone. Needs InitVideo and a display (platform::CanShowDialog).
int RunDisplayModeDialog();
// The same over the given monitors, opening on the one at index opensOn; the dialog goes where
// that monitor's desktop size puts it on that monitor (its centre without a desktop mode).
int RunDisplayModeDialog(const std::vector<MonitorModes>& monitors, int opensOn);
// The same over the given modes and desktop mode of one monitor at the desktop's top-left.
int RunDisplayModeDialog(const std::vector<platform::VideoMode>& modes,
                         const std::optional<platform::VideoMode>& desktop);
