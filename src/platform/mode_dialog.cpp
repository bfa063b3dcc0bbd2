// The modal display-mode chooser, built with GTK 3: an undecorated, thin-bordered 400x240
// window with the picture on top and, below it, the mode drop-down, Cancel and OK; with several
// monitors, a row with the monitor's drop-down between them. It runs its
// own nested main loop and is gone from the screen before RunModeDialog returns.
#include <gtk/gtk.h>

#include "platform/platform.h"

namespace platform {
namespace {

constexpr int kDialogWidth = 400;
constexpr int kDialogHeight = 240;
constexpr int kPictureWidth = 400;
constexpr int kPictureHeight = 200;

// Compact controls so the row below the picture fits the 40 pixels the dialog leaves for it,
// and a plain one-pixel frame in place of a title bar. Scoped to the dialog by its name.
constexpr const char* kDialogCss =
    "#partyplace-mode-dialog { font-size: 9pt; }\n"
    "#partyplace-mode-dialog > frame > border { border: 1px solid #000; border-radius: 0; }\n"
    "#partyplace-mode-dialog button { min-height: 0; padding: 2px 6px; }\n";

// With several monitors, a row for the monitor's drop-down comes between the picture and the
// modes' row.
constexpr int kMonitorRowHeight = 30;

struct DialogState {
    const std::vector<ModeDialogMonitor>* monitors = nullptr;
    GtkWidget* window = nullptr;
    GtkWidget* monitorCombo = nullptr;  // null with one monitor
    GtkWidget* combo = nullptr;
    GtkWidget* cancel = nullptr;
    GdkPixbuf* picture = nullptr;
    std::optional<ModeDialogChoice> result;
    bool running = false;
};

void EndDialog(DialogState& state, std::optional<ModeDialogChoice> result) {
    if (!state.running) return;
    state.running = false;
    state.result = result;
    gtk_main_quit();
}

int ChosenMonitor(const DialogState& state) {
    if (state.monitorCombo == nullptr) return 0;
    return gtk_combo_box_get_active(GTK_COMBO_BOX(state.monitorCombo));
}

void PressOk(DialogState& state) {
    const int monitor = ChosenMonitor(state);
    const int index = gtk_combo_box_get_active(GTK_COMBO_BOX(state.combo));
    if (monitor < 0 || index < 0) return;  // no entry chosen yet: there is no mode to take
    EndDialog(state, ModeDialogChoice{monitor, index});
}

// The modes' list shows the chosen monitor's entries, its own preselection chosen.
void FillModes(DialogState& state) {
    const int monitor = ChosenMonitor(state);
    GtkComboBoxText* combo = GTK_COMBO_BOX_TEXT(state.combo);
    gtk_combo_box_text_remove_all(combo);
    if (monitor < 0 || monitor >= static_cast<int>(state.monitors->size())) return;
    const ModeDialogMonitor& page = (*state.monitors)[monitor];
    for (const std::string& entry : page.entries)
        gtk_combo_box_text_append_text(combo, entry.c_str());
    if (page.preselected >= 0 && page.preselected < static_cast<int>(page.entries.size())) {
        gtk_combo_box_set_active(GTK_COMBO_BOX(combo), page.preselected);
    }
}

void OnMonitorChanged(GtkComboBox*, gpointer data) { FillModes(*static_cast<DialogState*>(data)); }

void OnOkClicked(GtkButton*, gpointer data) { PressOk(*static_cast<DialogState*>(data)); }

void OnCancelClicked(GtkButton*, gpointer data) {
    EndDialog(*static_cast<DialogState*>(data), std::nullopt);
}

// The window's close request (Alt+F4, the session) counts as Cancel.
gboolean OnDeleteEvent(GtkWidget*, GdkEvent*, gpointer data) {
    EndDialog(*static_cast<DialogState*>(data), std::nullopt);
    return TRUE;
}

// Escape is Cancel wherever the focus is. Enter presses OK unless the focus sits on Cancel or
// OK itself, which then take it as their own click; in particular Enter on a closed drop-down
// presses OK instead of opening the list. While the list is open it holds the keyboard itself.
gboolean OnKeyPress(GtkWidget*, GdkEventKey* event, gpointer data) {
    DialogState& state = *static_cast<DialogState*>(data);
    switch (event->keyval) {
        case GDK_KEY_Escape:
            EndDialog(state, std::nullopt);
            return TRUE;
        case GDK_KEY_Return:
        case GDK_KEY_KP_Enter:
        case GDK_KEY_ISO_Enter: {
            GtkWidget* focus = gtk_window_get_focus(GTK_WINDOW(state.window));
            const bool inList =
                focus != nullptr && (gtk_widget_is_ancestor(focus, state.combo) ||
                                     (state.monitorCombo != nullptr &&
                                      gtk_widget_is_ancestor(focus, state.monitorCombo)));
            if (focus != nullptr && GTK_IS_BUTTON(focus) && !inList) {
                return FALSE;
            }
            PressOk(state);
            return TRUE;
        }
        default:
            return FALSE;
    }
}

// A quit signal (Ctrl-C, SIGTERM, SIGHUP) while the dialog is up closes it as Cancel does. The
// handler itself may call nothing of GTK's, so the dialog looks for the request this often.
constexpr guint kQuitWatchMs = 50;

gboolean OnQuitWatch(gpointer data) {
    if (QuitRequested()) EndDialog(*static_cast<DialogState*>(data), std::nullopt);
    return G_SOURCE_CONTINUE;
}

// The picture is drawn at the top-left corner of the area, as it looks in the file.
gboolean OnDrawPicture(GtkWidget*, cairo_t* cr, gpointer data) {
    const DialogState& state = *static_cast<const DialogState*>(data);
    if (state.picture != nullptr) {
        gdk_cairo_set_source_pixbuf(cr, state.picture, 0, 0);
        cairo_paint(cr);
    }
    return FALSE;
}

// Turns the bottom-up blue-green-red bitmap into a top-down RGB pixbuf of 400x200, scaling a
// picture of another size. Null when the bitmap holds no usable picture.
GdkPixbuf* MakePicture(const Bitmap& bitmap) {
    if (bitmap.width <= 0 || bitmap.height <= 0) return nullptr;
    const std::size_t rowBytes = static_cast<std::size_t>(bitmap.width) * 3;
    if (bitmap.bgrBottomUp.size() < rowBytes * static_cast<std::size_t>(bitmap.height)) {
        return nullptr;
    }
    GdkPixbuf* pixbuf = gdk_pixbuf_new(GDK_COLORSPACE_RGB, FALSE, 8, bitmap.width, bitmap.height);
    if (pixbuf == nullptr) return nullptr;
    const int stride = gdk_pixbuf_get_rowstride(pixbuf);
    guchar* pixels = gdk_pixbuf_get_pixels(pixbuf);
    for (int y = 0; y < bitmap.height; ++y) {
        const std::uint8_t* source =
            bitmap.bgrBottomUp.data() + static_cast<std::size_t>(bitmap.height - 1 - y) * rowBytes;
        guchar* target = pixels + static_cast<std::size_t>(y) * stride;
        for (int x = 0; x < bitmap.width; ++x) {
            target[3 * x + 0] = source[3 * x + 2];
            target[3 * x + 1] = source[3 * x + 1];
            target[3 * x + 2] = source[3 * x + 0];
        }
    }
    if (bitmap.width == kPictureWidth && bitmap.height == kPictureHeight) return pixbuf;
    GdkPixbuf* scaled =
        gdk_pixbuf_scale_simple(pixbuf, kPictureWidth, kPictureHeight, GDK_INTERP_BILINEAR);
    g_object_unref(pixbuf);
    return scaled;
}

GtkWidget* MakeButton(const char* label, GCallback onClicked, DialogState& state) {
    GtkWidget* button = gtk_button_new_with_label(label);
    gtk_widget_set_size_request(button, 75, -1);
    g_signal_connect(button, "clicked", onClicked, &state);
    return button;
}

// The monitor's row: its drop-down under the picture, lined up with the modes' list.
void AddMonitorRow(DialogState& state, GtkWidget* column, int preselectedMonitor) {
    GtkWidget* row = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 6);
    gtk_widget_set_valign(row, GTK_ALIGN_CENTER);
    gtk_widget_set_margin_start(row, 20);
    gtk_widget_set_margin_end(row, 23);
    gtk_widget_set_size_request(row, -1, kMonitorRowHeight);
    gtk_box_pack_start(GTK_BOX(column), row, FALSE, FALSE, 0);

    state.monitorCombo = gtk_combo_box_text_new();
    for (const ModeDialogMonitor& monitor : *state.monitors) {
        gtk_combo_box_text_append_text(GTK_COMBO_BOX_TEXT(state.monitorCombo),
                                       monitor.label.c_str());
    }
    const int count = static_cast<int>(state.monitors->size());
    gtk_combo_box_set_active(
        GTK_COMBO_BOX(state.monitorCombo),
        preselectedMonitor >= 0 && preselectedMonitor < count ? preselectedMonitor : 0);
    gtk_widget_set_hexpand(state.monitorCombo, TRUE);
    gtk_box_pack_start(GTK_BOX(row), state.monitorCombo, TRUE, TRUE, 0);
}

void BuildDialog(DialogState& state, int preselectedMonitor) {
    const bool severalMonitors = state.monitors->size() > 1;
    GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    state.window = window;
    gtk_widget_set_name(window, "partyplace-mode-dialog");
    gtk_window_set_title(GTK_WINDOW(window), "");
    gtk_window_set_decorated(GTK_WINDOW(window), FALSE);
    gtk_window_set_type_hint(GTK_WINDOW(window), GDK_WINDOW_TYPE_HINT_DIALOG);
    gtk_window_set_modal(GTK_WINDOW(window), TRUE);
    gtk_window_set_resizable(GTK_WINDOW(window), FALSE);
    gtk_widget_set_size_request(window, kDialogWidth,
                                kDialogHeight + (severalMonitors ? kMonitorRowHeight : 0));
    g_signal_connect(window, "delete-event", G_CALLBACK(OnDeleteEvent), &state);
    g_signal_connect(window, "key-press-event", G_CALLBACK(OnKeyPress), &state);

    GtkWidget* frame = gtk_frame_new(nullptr);
    gtk_frame_set_shadow_type(GTK_FRAME(frame), GTK_SHADOW_IN);
    gtk_container_add(GTK_CONTAINER(window), frame);

    GtkWidget* column = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
    gtk_container_add(GTK_CONTAINER(frame), column);

    GtkWidget* picture = gtk_drawing_area_new();
    gtk_widget_set_size_request(picture, -1, kPictureHeight);
    g_signal_connect(picture, "draw", G_CALLBACK(OnDrawPicture), &state);
    gtk_box_pack_start(GTK_BOX(column), picture, FALSE, FALSE, 0);
    if (severalMonitors) AddMonitorRow(state, column, preselectedMonitor);

    // The row below the picture: the list on the left, Cancel then OK on the right.
    GtkWidget* row = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 6);
    gtk_widget_set_valign(row, GTK_ALIGN_CENTER);
    gtk_widget_set_margin_start(row, 20);
    gtk_widget_set_margin_end(row, 23);
    gtk_box_pack_start(GTK_BOX(column), row, TRUE, TRUE, 0);

    state.combo = gtk_combo_box_text_new();
    FillModes(state);
    if (state.monitorCombo != nullptr) {
        g_signal_connect(state.monitorCombo, "changed", G_CALLBACK(OnMonitorChanged), &state);
    }
    gtk_widget_set_size_request(state.combo, 184, -1);
    gtk_box_pack_start(GTK_BOX(row), state.combo, FALSE, FALSE, 0);

    GtkWidget* ok = MakeButton("OK", G_CALLBACK(OnOkClicked), state);
    state.cancel = MakeButton("Cancel", G_CALLBACK(OnCancelClicked), state);
    gtk_box_pack_end(GTK_BOX(row), ok, FALSE, FALSE, 0);
    gtk_box_pack_end(GTK_BOX(row), state.cancel, FALSE, FALSE, 0);

    gtk_widget_set_can_default(ok, TRUE);
    gtk_window_set_default(GTK_WINDOW(window), ok);
    gtk_widget_grab_focus(state.combo);
}

// Lets GTK finish every pending request, so the destroyed dialog is off the screen before the
// show's own window opens on another connection to the display.
void FlushPendingEvents() {
    while (gtk_events_pending()) gtk_main_iteration_do(FALSE);
    if (GdkDisplay* display = gdk_display_get_default()) gdk_display_sync(display);
    while (gtk_events_pending()) gtk_main_iteration_do(FALSE);
}

}  // namespace

bool CanShowDialog() {
    static const bool canShow = [] {
        // GTK would otherwise switch the whole program to the user's locale, and the show's
        // number parsing relies on the C locale's decimal point.
        gtk_disable_setlocale();
        return gtk_init_check(nullptr, nullptr) == TRUE;
    }();
    return canShow;
}

std::optional<int> RunModeDialog(const Bitmap& picture, const std::vector<std::string>& entries,
                                 int preselected, int dialogX, int dialogY) {
    const std::vector<ModeDialogMonitor> monitors{{"", entries, preselected}};
    const std::optional<ModeDialogChoice> choice =
        RunModeDialog(picture, monitors, 0, dialogX, dialogY);
    if (!choice) return std::nullopt;
    return choice->entry;
}

std::optional<ModeDialogChoice> RunModeDialog(const Bitmap& picture,
                                              const std::vector<ModeDialogMonitor>& monitors,
                                              int preselectedMonitor, int dialogX, int dialogY) {
    if (monitors.empty() || !CanShowDialog() || QuitRequested()) return std::nullopt;

    GtkCssProvider* css = gtk_css_provider_new();
    gtk_css_provider_load_from_data(css, kDialogCss, -1, nullptr);
    GdkScreen* screen = gdk_screen_get_default();
    gtk_style_context_add_provider_for_screen(screen, GTK_STYLE_PROVIDER(css),
                                              GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);

    DialogState state;
    state.monitors = &monitors;
    state.picture = MakePicture(picture);
    BuildDialog(state, preselectedMonitor);
    if (dialogX < 0 || dialogY < 0) {
        gtk_window_set_position(GTK_WINDOW(state.window), GTK_WIN_POS_CENTER);
    } else {
        gtk_window_move(GTK_WINDOW(state.window), dialogX, dialogY);
    }

    gtk_widget_show_all(state.window);
    state.running = true;
    const guint quitWatch = g_timeout_add(kQuitWatchMs, OnQuitWatch, &state);
    gtk_main();
    g_source_remove(quitWatch);

    gtk_widget_destroy(state.window);
    FlushPendingEvents();
    gtk_style_context_remove_provider_for_screen(screen, GTK_STYLE_PROVIDER(css));
    g_object_unref(css);
    if (state.picture != nullptr) g_object_unref(state.picture);
    return state.result;
}

}  // namespace platform
