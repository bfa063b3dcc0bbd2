// The two tall scrolling text pictures: crowd messages for the big screen and the closing
// credits. The show scrolls a window of 12 % of the picture's height over them and wraps past the
// bottom into the top, so both are laid out as a loop: even spacing across the wrap, and for the
// credits a top block that is both the first and the last thing on screen.
#include <algorithm>
#include <string>
#include <vector>

#include "pictures/pictures.h"

namespace forge {
namespace {

// The show's scroll window covers 0.12 of the picture's height.
constexpr double kWindowShare = 0.12;

std::string FontPx(const char* family, int px) {
    return std::string(family) + " " + std::to_string(px) + "px";
}

}  // namespace

RgbImage DrawBigScreenMessages() {
    // 512 texels across the 4:3 screen; a window of 0.12 x 4096 texels shows 3/4 of 512 view
    // units, so the view is 512 x 3200.
    const int texWidth = 512, texHeight = 4096;
    const double viewWidth = 512, viewHeight = texWidth * 0.75 / kWindowShare;
    Canvas canvas(texWidth, texHeight, viewWidth, viewHeight);
    cairo_t* cr = canvas.cr();
    canvas.VerticalGradient(0.01, 0.02, 0.08, 0.01, 0.02, 0.08);

    struct Message {
        const char* handle;
        const char* text;
    };
    const Message messages[] = {
        {"hexwren", "hello partyplace!!!"},
        {"dotkat", "who took my power strip"},
        {"morlo", "the compo machine smells of pizza"},
        {"fizzgig", "greetings to row C, you rock"},
        {"tabulon", "my demo is 97% finished, as always"},
        {"pixa", "the big screen is bigger than my flat"},
        {"grumbl", "free coffee at the bar until 3am"},
        {"lunarbit", "anyone got a spare VGA cable?"},
        {"quaxx", "sleeping is for people without deadlines"},
        {"wobz", "the music compo starts in 20 minutes"},
        {"nibbler", "hi mum, i am on the big screen"},
        {"sprite_ella", "vote for the wild compo!"},
        {"kerfuffle", "who brought the smoke machine"},
        {"oddbyte", "my fps is lower than my sleep count"},
        {"trixel", "the organisers deserve a medal"},
        {"zapp", "party like it is 1993"},
        {"blinken", "lost: one blue cable, answers to Steve"},
        {"morlo", "still smells of pizza"},
        {"vectra", "hugs to everyone in the hall"},
        {"plonk", "the toilets are that way -->"},
        {"hexwren", "this demo needs more flashes"},
        {"dotkat", "found the power strip. sorry"},
        {"rasterina", "the 4k intro made me cry"},
        {"glitchy", "ctrl+s ctrl+s ctrl+s"},
        {"fizzgig", "the beat is too good to sit down"},
        {"tabulon", "98% finished now"},
        {"moebius", "can we have the bass louder?"},
        {"sundae", "first party ever, this is great"},
        {"wobz", "clap along, people!"},
        {"crunchy", "three hours of sleep is plenty"},
        {"pixa", "the chairs are alive"},
        {"lunarbit", "thanks for the VGA cable!"},
        {"zapp", "see you at the prize giving"},
        {"nibbler", "mum says hi back"},
        {"quaxx", "one more compo entry, one more coffee"},
        {"vectra", "this place is the best place"},
    };
    const int count = int(sizeof messages / sizeof messages[0]);
    // Even spacing all round, so the wrap from the last line to the first keeps the rhythm.
    const double spacing = viewHeight / count;
    for (int i = 0; i < count; ++i) {
        const double y = spacing * i + spacing * 0.25;
        const std::string handle = std::string("<") + messages[i].handle + "> ";
        int px = 26;
        while (px > 12 &&
               canvas.Measure(handle + messages[i].text, FontPx("DejaVu Sans Bold", px)).width >
                   viewWidth - 24)
            --px;
        const double handleWidth = canvas.Measure(handle, FontPx("DejaVu Sans Bold", px)).width;
        const double textWidth = canvas.Measure(messages[i].text, FontPx("DejaVu Sans", px)).width;
        const double left = (viewWidth - handleWidth - textWidth) / 2;
        const double hue = (i * 7 % 12) / 12.0;
        cairo_set_source_rgb(cr, 0.6 + 0.4 * (hue < 0.5), 0.55 + 0.4 * (hue >= 0.3 && hue < 0.8),
                             0.5 + 0.5 * (hue >= 0.6));
        canvas.Text(handle, FontPx("DejaVu Sans Bold", px), left, y, Align::Left);
        cairo_set_source_rgb(cr, 0.95, 0.95, 0.95);
        canvas.Text(messages[i].text, FontPx("DejaVu Sans", px), left + handleWidth, y,
                    Align::Left);
    }
    return canvas.ToImage();
}

RgbImage DrawClosingScroll() {
    // Stored 1024 x 4096; a window of 0.12 x 4096 texels fills the 1024 x 668 band, so the view
    // is 1024 x (668 / 0.12).
    const int texWidth = 1024, texHeight = 4096;
    const double viewWidth = 1024, bandHeight = 668, viewHeight = bandHeight / kWindowShare;
    Canvas canvas(texWidth, texHeight, viewWidth, viewHeight);
    cairo_t* cr = canvas.cr();
    canvas.VerticalGradient(0.02, 0.01, 0.06, 0.02, 0.01, 0.06);

    // The top block fills exactly one window: the scroller opens and stays on it.
    canvas.LogoText("Partyplace", "DejaVu Sans Bold 130px", viewWidth / 2, 170, 10,
                    {0.25, 0.05, 0.3, 1.0}, 180, 320);
    cairo_set_source_rgb(cr, 0.9, 0.85, 1.0);
    canvas.Text("thank you for partying with us", "DejaVu Sans 36px", viewWidth / 2, 390,
                Align::Centre);
    cairo_set_source_rgba(cr, 0.9, 0.85, 1.0, 0.6);
    canvas.Text("press escape to leave the party", "DejaVu Sans Oblique 22px", viewWidth / 2, 480,
                Align::Centre);

    enum Kind { Heading, Line, Gap };
    struct Item {
        Kind kind;
        const char* text;
    };
    const Item items[] = {
        {Heading, "code"},
        {Line, "Nelthar"},
        {Gap, ""},
        {Heading, "3d graphics and camera work"},
        {Line, "Brumwick"},
        {Gap, ""},
        {Heading, "music"},
        {Line, "Quorrel"},
        {Gap, ""},
        {Heading, "2d graphics"},
        {Line, "Tessmor"},
        {Gap, ""},
        {Heading, "made with"},
        {Line, "C++, OpenGL, SDL, Cairo, Pango, DevIL and LAME"},
        {Gap, ""},
        {Heading, "greetings fly out to"},
        {Line, "Bitfrost Collective"},
        {Line, "Pixelhaven"},
        {Line, "Lowpoly Ltd"},
        {Line, "Sinewave Society"},
        {Line, "Copper Kettle"},
        {Line, "The Raster Bakers"},
        {Line, "Null Pointer Party"},
        {Line, "Vectorvilla"},
        {Line, "Moonbyte"},
        {Line, "Subpixel Syndicate"},
        {Line, "Quadtree Crew"},
        {Line, "Tape Loop Orchestra"},
        {Line, "Demolition Squad"},
        {Line, "Halfbyte Heroes"},
        {Line, "Floppy Fiends"},
        {Line, "everyone in the hall"},
        {Gap, ""},
        {Heading, "special thanks"},
        {Line, "the organisers of Partyplace 2026"},
        {Line, "the sound crew who survived the bass"},
        {Line, "whoever kept the coffee coming"},
        {Gap, ""},
        {Heading, "see you at the next party!"},
    };
    // Lay the items out between the top block and a blank run at the bottom that leads back
    // into it.
    double natural = 0;
    for (const Item& item : items)
        natural += item.kind == Heading ? 70 : item.kind == Line ? 54 : 60;
    const double first = bandHeight + 80, last = viewHeight - bandHeight * 0.6;
    const double stretch = (last - first) / natural;
    double y = first;
    for (const Item& item : items) {
        if (item.kind == Heading) {
            cairo_set_source_rgb(cr, 1.0, 0.75, 0.25);
            canvas.Text(item.text, "DejaVu Sans Bold 40px", viewWidth / 2, y, Align::Centre);
            y += 70 * stretch;
        } else if (item.kind == Line) {
            cairo_set_source_rgb(cr, 0.95, 0.95, 1.0);
            canvas.Text(item.text, "DejaVu Sans 34px", viewWidth / 2, y, Align::Centre);
            y += 54 * stretch;
        } else {
            y += 60 * stretch;
        }
    }
    return canvas.ToImage();
}

}  // namespace forge
