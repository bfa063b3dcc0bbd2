// The display-mode dialog's logic (entry text, order, preselection, parse) and the flow that
// enumerates the modes, shows the chooser and fills DisplayMode on OK.
#include "host/mode_dialog.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "assets/image_buffer.h"

namespace {

// Entry texts are formatted into, and read back through, a buffer of this many characters.
constexpr std::size_t kEntryBufferSize = 128;

// The cast to unsigned char comes first because std::tolower is undefined for negative values
// other than EOF, and a char above 127 is negative where char is signed.
char FoldCase(char c) { return static_cast<char>(std::tolower(static_cast<unsigned char>(c))); }

// Characters are compared one by one, not as numbers, so "800x600x16bpp 100Hz" sorts before
// "800x600x16bpp 60Hz": '1' is below '6'.
bool LessIgnoringCase(const std::string& a, const std::string& b) {
    return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        return static_cast<unsigned char>(FoldCase(x)) < static_cast<unsigned char>(FoldCase(y));
    });
}

bool StartsWithIgnoringCase(const std::string& entry, const std::string& prefix) {
    // This check keeps entry[i] in range below. An empty prefix passes it and matches every entry.
    if (prefix.size() > entry.size()) return false;
    for (std::size_t i = 0; i < prefix.size(); ++i) {
        if (FoldCase(entry[i]) != FoldCase(prefix[i])) return false;
    }
    return true;
}

}  // namespace

std::string FormatModeEntry(const platform::VideoMode& mode) {
    char text[kEntryBufferSize];
    // ParseModeEntry reads this text back, so the two formats must change together.
    std::snprintf(text, sizeof text, "%dx%dx%dbpp %dHz", mode.width, mode.height, mode.bitsPerPixel,
                  mode.refreshRate);
    return text;
}

void SortModeEntries(std::vector<std::string>& entries) {
    std::stable_sort(entries.begin(), entries.end(), LessIgnoringCase);
}

std::optional<int> FindModeEntry(const std::vector<std::string>& entries, const std::string& text,
                                 int startIndex) {
    const int count = static_cast<int>(entries.size());
    if (count == 0) return std::nullopt;
    // A start outside the list searches the whole list from the top.
    if (startIndex < 0 || startIndex >= count) startIndex = count - 1;
    // Steps run from 1 to count, so the start itself is tried last: three entries from index 0 are
    // visited as 1, 2, 0. A start moved to the last entry gives 0, 1, 2.
    for (int step = 1; step <= count; ++step) {
        const int index = (startIndex + step) % count;
        if (StartsWithIgnoringCase(entries[index], text)) return index;
    }
    return std::nullopt;
}

int ParseModeEntry(const char* text, platform::VideoMode& mode) {
    // The locals start with the mode's own values, so a field that sscanf never reaches is written
    // back unchanged.
    int width = mode.width;
    int height = mode.height;
    int bitsPerPixel = mode.bitsPerPixel;
    int refreshRate = mode.refreshRate;
    // For "1024x768x32bpp 85Hz" the starred conversions swallow each "x", "bpp" and "Hz" without
    // being counted, so the result is 4. "1024x768" stops after two fields and keeps the old depth
    // and refresh rate.
    const int fields =
        std::sscanf(text, "%d%*c%d%*c%d%*s %d%*s", &width, &height, &bitsPerPixel, &refreshRate);
    mode.width = width;
    mode.height = height;
    mode.bitsPerPixel = bitsPerPixel;
    mode.refreshRate = refreshRate;
    // sscanf returns EOF, a negative number, when the text ends before the first field; callers
    // get 0 instead.
    return fields < 0 ? 0 : fields;
}

DialogOrigin ModeDialogOrigin(int screenWidth, int screenHeight) {
    // The arithmetic is unsigned, so a width below 400 wraps to a large positive x, not a negative
    // one. A 1280x1024 screen gives (440, 432).
    const std::uint32_t x = (static_cast<std::uint32_t>(screenWidth) - 400u) >> 1;
    const std::uint32_t y = (static_cast<std::uint32_t>(screenHeight) - 160u) >> 1;
    return {static_cast<int>(x), static_cast<int>(y)};
}

platform::Bitmap LoadDialogPicture() {
    return LoadBitmap(kDialogPicturePath, kDialogPictureWidth, kDialogPictureHeight);
}

ModeList MakeModeList(const std::vector<platform::VideoMode>& modes,
                      const std::optional<platform::VideoMode>& desktop) {
    ModeList list;
    for (const platform::VideoMode& mode : modes) list.entries.push_back(FormatModeEntry(mode));
    // Sorting has to come before the search, since preselected is a position in the sorted list.
    SortModeEntries(list.entries);
    if (desktop) {
        list.preselected = FindModeEntry(list.entries, FormatModeEntry(*desktop)).value_or(-1);
    }
    return list;
}

std::vector<MonitorModes> ListMonitorModes() {
    std::vector<MonitorModes> monitors;
    for (const platform::Monitor& monitor : platform::ListMonitors()) {
        monitors.push_back({monitor, platform::ListDisplayModes(monitor.index),
                            platform::DesktopDisplayMode(monitor.index)});
    }
    return monitors;
}

std::string FormatMonitorEntry(const platform::Monitor& monitor) {
    return std::to_string(monitor.index) + ": " + monitor.name + " " +
           std::to_string(monitor.width) + "x" + std::to_string(monitor.height);
}

std::optional<int> FindMonitor(const std::vector<platform::Monitor>& monitors,
                               const std::string& text) {
    for (const platform::Monitor& monitor : monitors) {
        // The index is compared as text, so "01" does not find monitor 1. Empty text never
        // matches, even a monitor without a name.
        if (text == std::to_string(monitor.index) || (!text.empty() && text == monitor.name)) {
            return monitor.index;
        }
    }
    return std::nullopt;
}

std::string DescribeMonitors(const std::vector<MonitorModes>& monitors) {
    std::string text;
    for (const MonitorModes& monitor : monitors) {
        text += FormatMonitorEntry(monitor.monitor) + " at " + std::to_string(monitor.monitor.x) +
                "," + std::to_string(monitor.monitor.y) + "\n";
        const ModeList list = MakeModeList(monitor.modes, monitor.desktop);
        for (int i = 0; i < static_cast<int>(list.entries.size()); ++i) {
            // A preselected of -1 equals no i, so then no mode is marked.
            text += "  " + list.entries[i] + (i == list.preselected ? " (current)" : "") + "\n";
        }
    }
    return text;
}

int RunDisplayModeDialog() { return RunDisplayModeDialog(ListMonitorModes(), Host.DisplayMonitor); }

int RunDisplayModeDialog(const std::vector<platform::VideoMode>& modes,
                         const std::optional<platform::VideoMode>& desktop) {
    return RunDisplayModeDialog({MonitorModes{platform::Monitor{}, modes, desktop}}, 0);
}

int RunDisplayModeDialog(const std::vector<MonitorModes>& monitors, int opensOn) {
    if (monitors.empty()) return 0;
    if (opensOn < 0 || opensOn >= static_cast<int>(monitors.size())) opensOn = 0;
    std::vector<platform::ModeDialogMonitor> pages;
    // Kept parallel to pages and monitors: the dialog's answer is a position that indexes all of
    // them.
    std::vector<ModeList> lists;
    for (const MonitorModes& monitor : monitors) {
        lists.push_back(MakeModeList(monitor.modes, monitor.desktop));
        pages.push_back(
            {FormatMonitorEntry(monitor.monitor), lists.back().entries, lists.back().preselected});
    }
    // The description's place on the monitor the dialog opens on.
    const MonitorModes& home = monitors[opensOn];
    DialogOrigin origin{-1, -1};
    if (home.desktop) {
        origin = ModeDialogOrigin(home.desktop->width, home.desktop->height);
        // The origin so far is relative to its own monitor. With a 1024x768 monitor placed at
        // 1280,0 on the desktop, (312, 304) becomes (1592, 304).
        origin.x += home.monitor.x;
        origin.y += home.monitor.y;
    }

    const platform::Bitmap picture = LoadDialogPicture();
    const std::optional<platform::ModeDialogChoice> chosen =
        platform::RunModeDialog(picture, pages, opensOn, origin.x, origin.y);
    // Both range checks come before anything is stored, so a cancelled or out-of-range choice
    // leaves Demo and Host untouched.
    if (!chosen || chosen->monitor < 0 || chosen->monitor >= static_cast<int>(lists.size())) {
        return 0;
    }
    const std::vector<std::string>& entries = lists[chosen->monitor].entries;
    if (chosen->entry < 0 || chosen->entry >= static_cast<int>(entries.size())) return 0;

    char text[kEntryBufferSize];
    // Sorting separated the entries from the order of monitor.modes, so the chosen mode is
    // recovered from its text, not by indexing modes.
    std::snprintf(text, sizeof text, "%s", entries[chosen->entry].c_str());
    ParseModeEntry(text, Demo.DisplayMode);
    // The choice is a position in the list; what is stored is the platform's own index for that
    // monitor.
    Host.DisplayMonitor = monitors[chosen->monitor].monitor.index;
    return 1;
}
