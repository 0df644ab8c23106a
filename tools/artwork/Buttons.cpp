#include "Buttons.h"

#include "Glyphs.h"

namespace {

enum class Look { Normal, Hover, On, OnHover };

// Small square buttons (24 to 35 pixels) on the dark panels: a glyph on a
// faint plate; hover lights the plate; checked or pressed fills it with the
// accent.
QImage smallButton(int width, int height, const Glyph& glyph, Look look, qreal glyphScale = 0.78)
{
    QImage image = newImage(width, height);
    QPainter p(&image);
    preparePainter(p);
    const QRectF plate = QRectF(0.5, 0.5, width - 1, height - 1);
    const qreal radius = qMin(width, height) * 0.2;
    QColor fill, border, ink;
    switch (look) {
    case Look::Normal:
        fill = QColor(255, 255, 255, 22);
        border = QColor(255, 255, 255, 60);
        ink = Palette::light;
        break;
    case Look::Hover:
        fill = QColor(255, 255, 255, 60);
        border = QColor(255, 255, 255, 150);
        ink = Qt::white;
        break;
    case Look::On:
        fill = Palette::accent;
        border = Palette::accentLight;
        ink = Qt::white;
        break;
    case Look::OnHover:
        fill = Palette::accentLight;
        border = Qt::white;
        ink = Qt::white;
        break;
    }
    p.setPen(QPen(border, 1));
    p.setBrush(fill);
    p.drawRoundedRect(plate, radius, radius);
    const qreal side = qMin(width, height) * glyphScale;
    glyph(p, QRectF((width - side) / 2, (height - side) / 2, side, side), ink);
    return image;
}

// Large buttons of the node pages and the photo panels: a dark plate with a
// grey rim, as the gradient buttons of the style sheet.
QImage largeButton(int width, int height, const Glyph& glyph, Look look, qreal glyphSide, qreal opacity = 1.0)
{
    QImage image = newImage(width, height);
    QPainter p(&image);
    preparePainter(p);
    p.setOpacity(opacity);
    const QRectF plate(1, 1, width - 2, height - 2);
    QLinearGradient band(0, plate.bottom(), 0, plate.top());
    QColor rim(0x8F, 0x8F, 0x8F);
    QColor ink = Palette::light;
    switch (look) {
    case Look::Normal:
        band.setColorAt(0.1, QColor(72, 72, 72));
        band.setColorAt(0.4, QColor(34, 34, 34));
        band.setColorAt(1.0, QColor(72, 72, 72));
        break;
    case Look::Hover:
        band.setColorAt(0.1, QColor(104, 104, 104));
        band.setColorAt(0.4, QColor(52, 52, 52));
        band.setColorAt(1.0, QColor(104, 104, 104));
        rim = QColor(0xD0, 0xD0, 0xD0);
        ink = Qt::white;
        break;
    case Look::On:
        band.setColorAt(0.1, Palette::accentLight);
        band.setColorAt(0.4, Palette::accentDark);
        band.setColorAt(1.0, Palette::accentLight);
        rim = Palette::accentLight;
        ink = Qt::white;
        break;
    case Look::OnHover:
        band.setColorAt(0.1, QColor(0x8C, 0xDA, 0xF8));
        band.setColorAt(0.4, Palette::accent);
        band.setColorAt(1.0, QColor(0x8C, 0xDA, 0xF8));
        rim = Qt::white;
        ink = Qt::white;
        break;
    }
    p.setPen(QPen(rim, 1.5));
    p.setBrush(band);
    p.drawRoundedRect(plate, 6, 6);
    glyph(p, QRectF((width - glyphSide) / 2, (height - glyphSide) / 2, glyphSide, glyphSide), ink);
    return image;
}

struct Variant {
    const char* suffix;
    Look look;
};

void saveVariants(const Output& out, const QString& folder, const QString& name,
    std::initializer_list<Variant> variants, const std::function<QImage(Look)>& draw)
{
    for (const Variant& v : variants)
        out.savePng(draw(v.look), folder + name + QLatin1String(v.suffix) + QStringLiteral(".png"));
}

const QString kFolder = QStringLiteral("resources/artwork/");

} // namespace

void makeStyleSheetButtons(const Output& out)
{
    using namespace Glyphs;
    const std::initializer_list<Variant> checkable = { { "", Look::Normal }, { "_hvr", Look::Hover },
        { "_chk", Look::On }, { "_chk_hvr", Look::OnHover } };
    const std::initializer_list<Variant> hoverOnly = { { "", Look::Normal }, { "_hvr", Look::Hover } };
    const std::initializer_list<Variant> pressable
        = { { "", Look::Normal }, { "_hvr", Look::Hover }, { "_prs", Look::On } };
    const std::initializer_list<Variant> pressableCheckable = { { "", Look::Normal }, { "_hvr", Look::Hover },
        { "_prs", Look::On }, { "_prs_hvr", Look::OnHover } };

    auto small = [&](const QString& name, int w, int h, Glyph glyph, std::initializer_list<Variant> variants,
                     qreal scale = 0.78) {
        saveVariants(
            out, kFolder, name, variants, [=](Look look) { return smallButton(w, h, glyph, look, scale); });
    };
    auto large = [&](const QString& name, int w, int h, Glyph glyph, std::initializer_list<Variant> variants,
                     qreal side) {
        saveVariants(
            out, kFolder, name, variants, [=](Look look) { return largeButton(w, h, glyph, look, side); });
    };

    // Watermark page and the text options.
    small(QStringLiteral("ShrinkButton"), 24, 24, shrink, checkable);
    small(QStringLiteral("BrowseButton"), 24, 24, folder, checkable);
    small(QStringLiteral("BoldButton"), 24, 24, letterBold, checkable);
    small(QStringLiteral("ItalicButton"), 24, 24, letterItalic, checkable);
    small(QStringLiteral("UnderlinedButton"), 24, 24, letterUnderlined, checkable);
    // Photo list and result panel.
    small(QStringLiteral("IconViewButton"), 24, 24, grid, checkable);
    small(QStringLiteral("PreviewButton"), 24, 24, eye, hoverOnly);
    small(QStringLiteral("ThumbnailPreviewButton"), 24, 24, magnifier, hoverOnly);
    // Image viewer.
    small(QStringLiteral("FitToScreenButton"), 32, 32, fitToScreen, pressableCheckable);
    // The viewer's "ZoomInButton" lowers the zoom and stands left of the
    // slider, "ZoomOutButton" raises it on the right: each shows what it does.
    small(QStringLiteral("ZoomInButton"), 32, 32, zoomOut, pressable);
    small(QStringLiteral("ZoomOutButton"), 32, 32, zoomIn, pressable);
    // Menu bar and flow panel.
    saveVariants(out, kFolder, QStringLiteral("settings"),
        { { "", Look::Normal }, { "_hover", Look::Hover } },
        [](Look look) { return smallButton(52, 32, gear, look, 0.72); });
    saveVariants(out, kFolder, QStringLiteral("exportsettingsbutton"),
        { { "", Look::Normal }, { "_hover", Look::Hover } },
        [](Look look) { return smallButton(35, 35, exportSettings, look, 0.8); });
    // Node pages.
    large(QStringLiteral("RotateLeft"), 85, 54, rotateLeft, pressable, 40);
    large(QStringLiteral("RotateRight"), 85, 54, rotateRight, pressable, 40);
    // "MirrorV" is the mirror about the vertical axis (its button flips the
    // photo left to right, key "Horizontal"), "MirrorH" the mirror about the
    // horizontal axis: each shows a shape and its mirror image across its axis.
    large(QStringLiteral("MirrorV"), 85, 54, flipLeftToRight, pressableCheckable, 40);
    large(QStringLiteral("MirrorH"), 85, 54, flipTopToBottom, pressableCheckable, 40);
    // Stepping through the photos over the result; translucent so the photo
    // shows through.
    for (const auto& [name, glyph] :
        { std::pair<QString, Glyph>(QStringLiteral("PreviousImageButton"), chevronLeft),
            std::pair<QString, Glyph>(QStringLiteral("NextImageButton"), chevronRight) })
        saveVariants(out, kFolder, name, hoverOnly, [glyph = glyph](Look look) {
            return largeButton(56, 66, glyph, look, 40, look == Look::Normal ? 0.75 : 0.9);
        });

    // The advertisement bar's close button: a cross in a dark disc.
    for (const auto& [suffix, disc] : { std::pair<QString, QColor>(QString(), QColor(0, 0, 0, 110)),
             std::pair<QString, QColor>(QStringLiteral("_hover"), Palette::red) }) {
        QImage image = newImage(24, 24);
        QPainter p(&image);
        preparePainter(p);
        p.setPen(Qt::NoPen);
        p.setBrush(disc);
        p.drawEllipse(QRectF(1, 1, 22, 22));
        cross(p, QRectF(2, 2, 20, 20), Qt::white);
        p.end();
        out.savePng(image, kFolder + QStringLiteral("close") + suffix + QStringLiteral(".png"));
    }

    // Tab bar scroller arrows.
    {
        QImage left = newImage(20, 36), right = newImage(20, 36);
        QPainter pl(&left), pr(&right);
        preparePainter(pl);
        preparePainter(pr);
        chevronLeft(pl, QRectF(-8, 0, 36, 36), Palette::light);
        chevronRight(pr, QRectF(-8, 0, 36, 36), Palette::light);
        pl.end();
        pr.end();
        out.savePng(left, kFolder + QStringLiteral("arrowleft.png"));
        out.savePng(right, kFolder + QStringLiteral("arrowright.png"));
    }

    // The drop-down arrow of combo boxes and menu buttons, drawn at twice
    // the size the sheet shows it.
    {
        QImage image = newImage(24, 12);
        QPainter p(&image);
        preparePainter(p);
        triangleDown(p, QRectF(1, 0, 22, 12), Palette::light);
        p.end();
        out.savePng(image, kFolder + QStringLiteral("spinbox_button2.png"));
    }

    // Slider handle: a light knob with an accent ring.
    {
        QImage image = newImage(20, 20);
        QPainter p(&image);
        preparePainter(p);
        p.setPen(QPen(Palette::accent, 3));
        p.setBrush(Palette::light);
        p.drawEllipse(QRectF(2.5, 2.5, 15, 15));
        p.setPen(Qt::NoPen);
        p.setBrush(Palette::accentDark);
        p.drawEllipse(QRectF(8, 8, 4, 4));
        p.end();
        out.savePng(image, kFolder + QStringLiteral("dart.png"));
    }

    // The same knob on a disabled slider: grey, so the slider does not look
    // usable.
    {
        QImage image = newImage(20, 20);
        QPainter p(&image);
        preparePainter(p);
        p.setPen(QPen(Palette::dim, 3));
        p.setBrush(QColor(0x90, 0x94, 0x98));
        p.drawEllipse(QRectF(2.5, 2.5, 15, 15));
        p.setPen(Qt::NoPen);
        p.setBrush(Palette::dim);
        p.drawEllipse(QRectF(8, 8, 4, 4));
        p.end();
        out.savePng(image, kFolder + QStringLiteral("dart_disabled.png"));
    }

    // The menu bar's background, stretched over the bar: a dark band with an
    // accent line along the bottom.
    {
        QImage image(16, 45, QImage::Format_ARGB32_Premultiplied);
        QPainter p(&image);
        QLinearGradient band(0, 0, 0, 43);
        band.setColorAt(0, QColor(0x4E, 0x54, 0x5B));
        band.setColorAt(1, QColor(0x22, 0x25, 0x29));
        p.fillRect(QRect(0, 0, 16, 43), band);
        p.fillRect(QRect(0, 0, 16, 1), QColor(0x6A, 0x70, 0x78));
        p.fillRect(QRect(0, 43, 16, 2), Palette::accent);
        p.end();
        out.savePng(image, kFolder + QStringLiteral("backgroundbar.png"));
    }

    // Panel background tile: dark with a fine diagonal weave, so large empty
    // panels do not look flat.
    {
        QImage image(16, 16, QImage::Format_ARGB32_Premultiplied);
        image.fill(QColor(0x2C, 0x30, 0x34));
        QPainter p(&image);
        p.setPen(QColor(0x33, 0x38, 0x3D));
        p.drawLine(0, 15, 15, 0);
        p.end();
        out.savePng(image, kFolder + QStringLiteral("panelbackground.png"));
    }
}

void makeFrameButtons(const Output& out)
{
    using namespace Glyphs;
    // Menu bar buttons are 60 x 32; the glyph sits a little high so the menu
    // indicator of the More and App buttons fits below it.
    auto barButton = [](const Glyph& glyph, bool hover, const QColor& ink) {
        QImage image = newImage(60, 32);
        QPainter p(&image);
        preparePainter(p);
        if (hover) {
            p.setPen(QPen(QColor(255, 255, 255, 120), 1));
            p.setBrush(QColor(255, 255, 255, 45));
            p.drawRoundedRect(QRectF(4.5, 0.5, 51, 31), 6, 6);
        }
        glyph(p, QRectF(19, 3, 22, 22), hover ? Qt::white : ink);
        return image;
    };
    const Glyph appLogo = [](QPainter& p, const QRectF& b, const QColor& c) {
        p.save();
        p.setPen(Qt::NoPen);
        p.setBrush(Palette::accent);
        p.drawRoundedRect(b, b.width() * 0.2, b.width() * 0.2);
        p.restore();
        lens(p, b, c);
    };
    const struct {
        const char* name;
        Glyph glyph;
        QColor ink;
    } bar[] = {
        { "introbutton", question, Palette::light },
        { "morebutton", menuLines, Palette::light },
        { "sharebutton", shareNodes, Palette::light },
        { "joinbutton", personPlus, Palette::light },
        { "appbutton", appLogo, Palette::light },
        { "moreappsbutton", tiles, Palette::light },
        { "ratebutton", star, Palette::gold },
    };
    for (const auto& b : bar) {
        out.savePng(
            barButton(b.glyph, false, b.ink), kFolder + QLatin1String(b.name) + QStringLiteral(".png"));
        out.savePng(
            barButton(b.glyph, true, b.ink), kFolder + QLatin1String(b.name) + QStringLiteral("_hover.png"));
    }

    // The intro dialog's "Watch videos" button: the text is the button's own,
    // drawn right of the play mark.
    for (bool hover : { false, true }) {
        QImage image = newImage(170, 32);
        QPainter p(&image);
        preparePainter(p);
        QLinearGradient band(0, 31, 0, 1);
        band.setColorAt(0.1, hover ? QColor(104, 104, 104) : QColor(72, 72, 72));
        band.setColorAt(0.4, hover ? QColor(52, 52, 52) : QColor(30, 30, 30));
        band.setColorAt(1.0, hover ? QColor(104, 104, 104) : QColor(72, 72, 72));
        p.setPen(QPen(hover ? QColor(0xD0, 0xD0, 0xD0) : QColor(0x8F, 0x8F, 0x8F), 1));
        p.setBrush(band);
        p.drawRoundedRect(QRectF(0.5, 0.5, 169, 31), 5, 5);
        p.setPen(Qt::NoPen);
        p.setBrush(hover ? QColor(0xF0, 0x30, 0x28) : Palette::red);
        p.drawRoundedRect(QRectF(6, 6, 24, 20), 5, 5);
        play(p, QRectF(8, 6, 20, 20), Qt::white);
        p.end();
        out.savePng(image,
            kFolder + (hover ? QStringLiteral("videobutton_hover.png") : QStringLiteral("videobutton.png")));
    }
}

void makeSocialButtons(const Output& out)
{
    using namespace Glyphs;
    // Mark drawn in the white disc at the left: a letter or a glyph.
    const Glyph playMark = [](QPainter& p, const QRectF& b, const QColor& c) { play(p, b, c); };
    const Glyph mailMark = [](QPainter& p, const QRectF& b, const QColor& c) { envelope(p, b, c); };
    const struct {
        const char* name;
        QColor colour;
        const char* mark;
        const char* label;
        Glyph glyph;
    } buttons[] = {
        { "facebookshare", QColor(0x3B, 0x59, 0x98), "f", "Share on Facebook", nullptr },
        { "twittershare", QColor(0x1D, 0xA1, 0xF2), "t", "Share on Twitter", nullptr },
        { "linkedinshare", QColor(0x00, 0x77, 0xB5), "in", "Share on LinkedIn", nullptr },
        { "vkontakteshare", QColor(0x45, 0x68, 0x8E), "vk", "Share on VK", nullptr },
        { "emailshare", QColor(0x5A, 0x64, 0x6E), nullptr, "Tell a friend", mailMark },
        { "youtubejoin", QColor(0xE6, 0x21, 0x17), nullptr, "YouTube", playMark },
        { "facebookjoin", QColor(0x3B, 0x59, 0x98), "f", "Facebook", nullptr },
        { "twitterjoin", QColor(0x1D, 0xA1, 0xF2), "t", "Twitter", nullptr },
        { "vkontaktejoin", QColor(0x45, 0x68, 0x8E), "vk", "VKontakte", nullptr },
        { "emailjoin", QColor(0x5A, 0x64, 0x6E), nullptr, "Newsletter", mailMark },
    };
    for (const auto& b : buttons) {
        for (bool hover : { false, true }) {
            const QColor fill = hover ? b.colour.lighter(125) : b.colour;
            QImage image = newImage(190, 35);
            QPainter p(&image);
            preparePainter(p);
            p.setPen(hover ? QPen(QColor(255, 255, 255, 170), 1) : Qt::NoPen);
            p.setBrush(fill);
            p.drawRoundedRect(QRectF(0.5, 0.5, 189, 34), 6, 6);
            p.setPen(Qt::NoPen);
            p.setBrush(Qt::white);
            p.drawEllipse(QPointF(18, 17.5), 12, 12);
            if (b.glyph)
                b.glyph(p, QRectF(8, 7.5, 20, 20), fill);
            else
                drawText(p, QRectF(6, 5.5, 24, 24), QString::fromLatin1(b.mark), 14, fill, true);
            drawText(p, QRectF(36, 0, 150, 35), QString::fromLatin1(b.label), 14, Qt::white, true,
                Qt::AlignLeft | Qt::AlignVCenter);
            p.end();
            out.savePng(image,
                QStringLiteral("resources/dialogs/") + QLatin1String(b.name)
                    + (hover ? "_hover.png" : ".png"));
        }
    }
}
