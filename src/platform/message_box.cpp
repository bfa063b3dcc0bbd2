// "ERROR" message boxes: SDL's simple message box, or GTK's where SDL has none to offer (SDL's
// X11 box needs core X fonts that many systems lack), and always the same line on stderr.
#include <SDL.h>
#include <gtk/gtk.h>

#include <cstdio>

#include "platform/platform.h"
#include "platform/quit_signals_internal.h"

namespace platform {

namespace {

bool ShowGtkErrorBox(const char* text) {
    if (!CanShowDialog()) return false;
    GtkWidget* box = gtk_message_dialog_new(nullptr, GTK_DIALOG_MODAL, GTK_MESSAGE_ERROR,
                                            GTK_BUTTONS_OK, "%s", text);
    gtk_window_set_title(GTK_WINDOW(box), "ERROR");
    gtk_window_set_position(GTK_WINDOW(box), GTK_WIN_POS_CENTER);
    gtk_dialog_run(GTK_DIALOG(box));
    gtk_widget_destroy(box);
    while (gtk_events_pending()) gtk_main_iteration();
    return true;
}

void ShowBox(const char* text) {
    const std::string driver = VideoDriverName();
    // A failed window is torn down before its box, video included: the box then comes from GTK,
    // which finds the display itself (or, without one, shows nothing).
    if (driver.empty()) {
        ShowGtkErrorBox(text);
        return;
    }
    // Only with a real display: SDL's dummy and offscreen drivers have no message boxes.
    if (driver != "x11" && driver != "wayland") return;
    if (SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, "ERROR", text, nullptr) == 0) return;
    ShowGtkErrorBox(text);
}

}  // namespace

void ShowErrorBox(const char* text) {
    std::fprintf(stderr, "ERROR: %s\n", text);
    std::fflush(stderr);
    if (QuitRequested()) return;  // the user has asked to quit already: no box to close
    SetErrorBoxShowing(true);
    ShowBox(text);
    SetErrorBoxShowing(false);
}

}  // namespace platform
