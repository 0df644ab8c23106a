/*
 * Paints the help slides, eleven steps in three languages, and saves each one as a JPEG.
 * makeHelpSlides() runs through the step numbers and languages; slide() paints the common frame,
 * the texts and, through kStages, the picture of that step. Slide texts and pictures are paired by
 * position, and one language index reads the texts, the picture words and the file name suffix.
 * The pictures are built from small mock widgets at fixed pixel positions, where later drawing
 * covers earlier drawing. The widgets change the painter's pen and brush as they go, so code that
 * draws its own shapes sets both first.
 */
#include "HelpSlides.h"

#include "Glyphs.h"
#include "Pictures.h"

#include <QFontMetrics>
#include <QtMath>

#include <cstdio>

namespace {

// The pictures use absolute pixels made for this canvas: they sit between the rule at y 78 and the
// text strip that starts at y 368. Changing the size here stretches the frame but does not move
// anything in the pictures.
const int kWidth = 800;
const int kHeight = 500;

// Both members point to string literals in UTF-8, so nothing has to be freed, and readers must
// convert them with QString::fromUtf8 or the umlauts and Cyrillic letters break.
struct SlideText {
    const char* title;
    const char* body;
};

// One slide's texts in the three languages, in the order en, de, ru.
struct Slide {
    // The index is the language argument of slide(). A further language needs an entry here, in
    // kWords and in kLanguages, and a higher loop limit in makeHelpSlides().
    SlideText text[3];
};

// Entry i belongs to picture kStages[i] and carries step number i + 1, so both tables must be
// reordered or extended together. Adjacent literals join into one string without a separator,
// which is why a piece that continues on the next line ends with its own space.
const Slide kSlides[] = {
    { { { "Drop your photos",
            "Drag photos from your file manager onto the drop area, or click the folder button to pick them. "
            "JPEG, PNG, BMP, TIFF and other formats are read." },
        { "Fotos hineinziehen",
            "Ziehen Sie Fotos aus dem Dateimanager auf die Ablagefläche oder wählen Sie sie über die "
            "Ordner-Schaltfläche aus. JPEG, PNG, BMP, TIFF und weitere Formate werden gelesen." },
        { "Перетащите фотографии",
            "Перетащите фотографии из файлового менеджера на область загрузки или выберите их кнопкой с "
            "папкой. Читаются JPEG, PNG, BMP, TIFF и другие форматы." } } },
    { { { "The photo list",
            "All dropped photos are kept in a list. The view button switches between the current photo and "
            "the "
            "list; a click makes a photo the current one, and the arrows over the photo step through them." },
        { "Die Fotoliste",
            "Alle abgelegten Fotos kommen in eine Liste. Die Ansicht-Schaltfläche wechselt zwischen dem "
            "aktuellen "
            "Foto und der Liste; ein Klick wählt ein Foto, die Pfeile über dem Foto blättern weiter." },
        { "Список фотографий",
            "Все добавленные фотографии попадают в список. Кнопка вида переключает между текущей фотографией "
            "и "
            "списком; щелчок выбирает фотографию, а стрелки над фотографией листают дальше." } } },
    { { { "Original and result",
            "The current photo is shown as it is and after the whole flow. The preview is reduced for speed; "
            "the "
            "eye button opens the result at full size." },
        { "Original und Ergebnis",
            "Das aktuelle Foto wird unverändert und nach dem ganzen Ablauf gezeigt. Die Vorschau ist "
            "verkleinert; "
            "die Augen-Schaltfläche öffnet das Ergebnis in voller Größe." },
        { "Оригинал и результат",
            "Текущая фотография показана как есть и после всей цепочки. Просмотр уменьшен для скорости; "
            "кнопка "
            "с глазом открывает результат в полном размере." } } },
    { { { "Add and remove nodes",
            "Press + to add a watermark node to the flow and − to remove the selected node. Other operations "
            "arrive in flow files, saved here or received from others, and are edited like any node." },
        { "Knoten hinzufügen und entfernen",
            "Mit + fügen Sie einen Wasserzeichen-Knoten hinzu, mit − entfernen Sie den gewählten Knoten. "
            "Andere Operationen kommen in gespeicherten oder erhaltenen Ablauf-Dateien und werden wie jeder "
            "Knoten bearbeitet." },
        { "Добавление и удаление узлов",
            "Кнопка + добавляет в цепочку узел водяного знака, кнопка − удаляет выбранный узел. Другие "
            "операции приходят в файлах цепочек, сохранённых здесь или полученных от других, и "
            "настраиваются как любой узел." } } },
    { { { "Node options",
            "Click a node's tab to open its options; every change shows in the result at once. Untick the "
            "title "
            "to switch a node off without removing it, and drag the tabs to change the order." },
        { "Knotenoptionen",
            "Klicken Sie auf den Reiter eines Knotens, um seine Optionen zu öffnen; jede Änderung zeigt sich "
            "sofort. Ohne Haken im Titel ist der Knoten abgeschaltet; ziehen Sie die Reiter, um die "
            "Reihenfolge "
            "zu ändern." },
        { "Параметры узла",
            "Щёлкните вкладку узла, чтобы открыть его параметры; каждое изменение сразу видно в результате. "
            "Снимите флажок в заголовке, чтобы выключить узел, и перетаскивайте вкладки, чтобы менять "
            "порядок." } } },
    { { { "Watermark",
            "Stamp a text or a logo on every photo. Choose the font, colour, opacity and size, and place it "
            "with "
            "the nine position buttons and the margins." },
        { "Wasserzeichen",
            "Versehen Sie jedes Foto mit einem Text oder Logo. Wählen Sie Schrift, Farbe, Deckkraft und "
            "Größe und "
            "platzieren Sie es mit den neun Positionsknöpfen und den Rändern." },
        { "Водяной знак",
            "Поставьте текст или логотип на каждую фотографию. Выберите шрифт, цвет, прозрачность и размер и "
            "разместите знак девятью кнопками положения и отступами." } } },
    { { { "Resize, crop and rotate",
            "These and the other operations arrive in flow files, saved here or received from others and put "
            "into the flows folder. Their nodes are edited like any other: sizes in percent or pixels, crop "
            "margins, quarter turns." },
        { "Größe, Zuschnitt, Drehung",
            "Diese und weitere Operationen kommen in Ablauf-Dateien, hier gespeichert oder von anderen "
            "erhalten. Ihre Knoten bearbeiten Sie wie jeden anderen: Größe in Prozent oder Pixeln, Ränder, "
            "Drehung." },
        { "Размер, обрезка и поворот",
            "Эти и другие операции приходят в файлах цепочек, сохранённых здесь или полученных от других. "
            "Их узлы настраиваются как любые: размер в процентах или пикселях, поля, поворот." } } },
    { { { "Save and load flows",
            "Open the Flows menu to save the current flow under a name and to load it again later. Flows are "
            "files in the folder Glintwave/Flows of your home folder." },
        { "Abläufe speichern und laden",
            "Im Menü Flows speichern Sie den aktuellen Ablauf unter einem Namen und laden ihn später wieder. "
            "Abläufe sind Dateien im Ordner Glintwave/Flows Ihres Benutzerordners." },
        { "Сохранение и загрузка цепочек",
            "В меню Flows сохраните текущую цепочку под именем и загрузите её позже. Цепочки хранятся как "
            "файлы "
            "в папке Glintwave/Flows вашей домашней папки." } } },
    { { { "Favourites",
            "Every saved flow is listed at the end of the Flows menu: one click loads it. Delete... removes "
            "a "
            "flow you no longer need. A sample flow is there from the first start." },
        { "Favoriten",
            "Jeder gespeicherte Ablauf steht am Ende des Menüs Flows: ein Klick lädt ihn. Delete... entfernt "
            "einen "
            "Ablauf, den Sie nicht mehr brauchen. Ein Beispielablauf ist vom ersten Start an da." },
        { "Избранное",
            "Каждая сохранённая цепочка есть в конце меню Flows: один щелчок загружает её. Delete... удаляет "
            "ненужную цепочку. Пример цепочки есть с первого запуска." } } },
    { { { "Export settings",
            "The gear button beside Export Results sets the output: the format, the JPEG quality, the "
            "background "
            "of transparent parts and new file names with numbers." },
        { "Exporteinstellungen",
            "Die Zahnrad-Schaltfläche neben Export Results legt die Ausgabe fest: das Format, die "
            "JPEG-Qualität, "
            "den Hintergrund transparenter Stellen und neue Dateinamen mit Nummern." },
        { "Параметры экспорта",
            "Кнопка с шестерёнкой рядом с Export Results задаёт вывод: формат, качество JPEG, фон прозрачных "
            "областей и новые имена файлов с номерами." } } },
    { { { "Export",
            "Export Results applies the flow to every photo and writes the results into a new folder in your "
            "Pictures folder. Pause or stop at any time; the originals stay unchanged." },
        { "Export",
            "Export Results wendet den Ablauf auf jedes Foto an und schreibt die Ergebnisse in einen neuen "
            "Ordner "
            "in Ihrem Bilderordner. Sie können jederzeit anhalten; die Originale bleiben unverändert." },
        { "Экспорт",
            "Export Results применяет цепочку к каждой фотографии и записывает результаты в новую папку в "
            "папке изображений. Паузу и остановку можно нажать в любой момент; оригиналы не меняются." } } },
};

// These codes end up in the file names and in the warning about text that does not fit. The order
// has to follow the language order of kSlides and kWords.
const char* const kLanguages[] = { "en", "de", "ru" };

// Labels inside the pictures that the program shows translated in the slides.
struct Words {
    // The first two caption the halves of the comparison picture and the third goes into the
    // progress line of the export picture. Labels written as literals in the stage functions read
    // the same in each language.
    const char* original;
    const char* result;
    const char* of;
};
// Read with the same language index as the slide texts, and in UTF-8 like them.
const Words kWords[] = { { "Original", "Result", "of" }, { "Original", "Ergebnis", "von" },
    { "Оригинал", "Результат", "из" } };

// ---- mock widgets -----------------------------------------------------------

void panel(QPainter& p, const QRectF& r, const QColor& fill = QColor(71, 71, 71))
{
    // The 2-pixel pen is centred on the edge of the rectangle, so the outline reaches one pixel
    // beyond it. Pen and brush stay set on return.
    p.setPen(QPen(QColor(0x8A, 0x8A, 0x8A), 2));
    p.setBrush(fill);
    p.drawRoundedRect(r, 4, 4);
}

// Selects the colour triple in button(). The switch there has no default, so a new kind needs its
// own case or the three colours stay invalid.
enum class ButtonKind { Gray, Green, Red, Accent };

// Paints the shaded body first and the bold white text over it. An empty text leaves a blank
// button for a symbol to be drawn on afterwards, as the folder button in stageDrop() does. A
// radius of half the side turns a square into a circle: flowPanel() passes 20 for its 40-pixel
// buttons.
void button(
    QPainter& p, const QRectF& r, const QString& text, ButtonKind kind, int pixelSize = 15, qreal radius = 5)
{
    QColor outer, inner, rim;
    switch (kind) {
    case ButtonKind::Gray:
        outer = QColor(60, 60, 60), inner = QColor(30, 30, 30), rim = Qt::gray;
        break;
    case ButtonKind::Green:
        outer = QColor(0, 180, 0), inner = QColor(0, 140, 0), rim = QColor(0, 128, 0);
        break;
    case ButtonKind::Red:
        outer = QColor(150, 0, 0), inner = QColor(70, 0, 0), rim = QColor(0x8F, 0, 0);
        break;
    case ButtonKind::Accent:
        outer = Palette::accentLight, inner = Palette::accentDark, rim = Qt::white;
        break;
    }
    // The gradient runs from the bottom edge up, so the stops count from below. On a button 40
    // pixels high the inner colour is reached 16 pixels above the bottom, and the lowest 4 pixels
    // are plain outer colour.
    QLinearGradient band(0, r.bottom(), 0, r.top());
    band.setColorAt(0.1, outer);
    band.setColorAt(0.4, inner);
    band.setColorAt(1.0, outer);
    p.setPen(QPen(rim, 1.5));
    p.setBrush(band);
    p.drawRoundedRect(r, radius, radius);
    drawText(p, r, text, pixelSize, Qt::white, true);
}

// A small landscape: sky, hills, sun; grey when "processed".
void landscape(QPainter& p, const QRectF& r, int variant, bool grey = false)
{
    // Each pair holds the colour at the top of the sky and the one at the bottom. The index is
    // shared with the hill colours below, so a new scene needs an entry in both arrays and a new
    // divisor for the variant.
    static const QColor skies[][2] = {
        { QColor(0x5A, 0xB4, 0xE6), QColor(0x1E, 0x5A, 0x8C) },
        { QColor(0xF2, 0xA0, 0x5A), QColor(0x8C, 0x3C, 0x50) },
        { QColor(0x9A, 0xD0, 0xF0), QColor(0x3A, 0x7A, 0xA8) },
        { QColor(0x30, 0x40, 0x70), QColor(0x10, 0x14, 0x30) },
    };
    static const QColor hills[] = { QColor(0x3C, 0x9A, 0x46), QColor(0x5A, 0x30, 0x28),
        QColor(0xE8, 0xEE, 0xF4), QColor(0x28, 0x50, 0x3C) };
    // The variant wraps round, so the fifth row of a photo list, variant 4, shows scene 0 again.
    // It must not be negative, because the remainder would then be negative too and index before
    // the arrays.
    const int v = variant % 4;
    // Grey is applied to each colour before painting instead of converting a finished image. qGray
    // weighs red, green and blue 11:16:5, so the first sky colour (90, 180, 230) becomes 156 in
    // all three channels.
    auto toGrey = [grey](const QColor& c) {
        return grey ? QColor(qGray(c.rgb()), qGray(c.rgb()), qGray(c.rgb())) : c;
    };
    // The clip set below would otherwise stay in force and cut off whatever is drawn after this
    // picture. The matching restore() also gives the caller back its pen and brush.
    p.save();
    QPainterPath clip;
    clip.addRoundedRect(r, 3, 3);
    p.setClipPath(clip);
    QLinearGradient sky(r.topLeft(), r.bottomLeft());
    sky.setColorAt(0, toGrey(skies[v][0]));
    sky.setColorAt(1, toGrey(skies[v][1]));
    p.fillRect(r, sky);
    p.setPen(Qt::NoPen);
    // Scene 3 has the dark sky, so its disc is pale instead of gold.
    p.setBrush(toGrey(v == 3 ? QColor(0xF0, 0xF0, 0xD0) : Palette::gold));
    // Both radii come from the height, which keeps the disc round in a box of any proportions: in
    // the 200 by 140 box of the export picture the radius is 14.
    p.drawEllipse(QPointF(r.left() + r.width() * 0.72, r.top() + r.height() * 0.28), r.height() * 0.1,
        r.height() * 0.1);
    QPainterPath hill;
    hill.moveTo(r.left(), r.bottom());
    hill.lineTo(r.left(), r.top() + r.height() * 0.7);
    // The left peak sinks as the scene number grows, from 0.38 of the height for scene 0 to 0.53
    // for scene 3. It stays above the dip at 0.62, so the outline keeps its two summits.
    hill.lineTo(r.left() + r.width() * 0.34, r.top() + r.height() * (0.38 + 0.05 * v));
    hill.lineTo(r.left() + r.width() * 0.56, r.top() + r.height() * 0.62);
    hill.lineTo(r.left() + r.width() * 0.7, r.top() + r.height() * 0.5);
    hill.lineTo(r.right(), r.top() + r.height() * 0.72);
    hill.lineTo(r.right(), r.bottom());
    hill.closeSubpath();
    p.fillPath(hill, toGrey(hills[v]));
    p.restore();
}

void checkBox(QPainter& p, const QPointF& at, bool checked, const QString& text, int pixelSize = 15)
{
    const QRectF box(at.x(), at.y(), 16, 16);
    p.setPen(QPen(QColor(0xC8, 0xC8, 0xC8), 1.5));
    p.setBrush(checked ? Palette::accent : QColor(40, 40, 40));
    p.drawRoundedRect(box, 3, 3);
    if (checked)
        Glyphs::checkMark(p, box.adjusted(1, 1, -1, -1), Qt::white);
    drawText(p, QRectF(at.x() + 24, at.y() - 4, 400, 24), text, pixelSize, QColor(0xD2, 0xD2, 0xD2), false,
        Qt::AlignLeft | Qt::AlignVCenter);
}

// The value is a fraction from 0 to 1 and is not limited here. Only the centre line of the
// rectangle matters vertically; the groove is always 5 pixels high. With a left edge of 480, a
// width of 170 and a value of 0.9 the knob sits at x 633. At 0 or 1 half of the knob hangs over
// the end.
void slider(QPainter& p, const QRectF& r, qreal value)
{
    const qreal y = r.center().y();
    p.setPen(QPen(QColor(110, 110, 110), 1));
    p.setBrush(QColor(30, 30, 30));
    p.drawRoundedRect(QRectF(r.left(), y - 2.5, r.width(), 5), 2, 2);
    p.setPen(Qt::NoPen);
    p.setBrush(Palette::accent);
    p.drawRoundedRect(QRectF(r.left(), y - 2.5, r.width() * value, 5), 2, 2);
    // The knob comes last because it has to cover the place where the coloured part of the groove
    // ends.
    p.setPen(QPen(Palette::accent, 3));
    p.setBrush(Palette::light);
    p.drawEllipse(QPointF(r.left() + r.width() * value, y), 8, 8);
}

// Draws a text field, or a flat dark drop-down box when combo is set. The text area is the same in
// both cases and reaches under the triangle, which takes the strip from 22 to 10 pixels before the
// right edge, so a combo text has to be short.
void field(QPainter& p, const QRectF& r, const QString& text, bool combo = false)
{
    QLinearGradient band(0, r.bottom(), 0, r.top());
    band.setColorAt(0, QColor(80, 80, 80));
    band.setColorAt(1, QColor(133, 133, 135));
    p.setPen(QPen(Qt::white, 1));
    // Both branches are wrapped in QBrush because a colour and a gradient have no common type for
    // the conditional expression.
    p.setBrush(combo ? QBrush(QColor(40, 40, 40)) : QBrush(band));
    p.drawRoundedRect(r, combo ? 2 : 5, combo ? 2 : 5);
    drawText(p, r.adjusted(8, 0, -8, 0), text, 14, Qt::white, false, Qt::AlignLeft | Qt::AlignVCenter);
    if (combo)
        Glyphs::triangleDown(p, QRectF(r.right() - 22, r.center().y() - 4, 12, 8), Palette::light);
}

// The given point is the tip, and the rest of the outline is offset from it, 18 pixels to the
// right and 28 down at most. To point at something, pass the spot itself, and draw the cursor
// after whatever it points at.
void mouseCursor(QPainter& p, const QPointF& tip)
{
    QPainterPath arrow;
    arrow.moveTo(tip);
    arrow.lineTo(tip + QPointF(0, 24));
    arrow.lineTo(tip + QPointF(6, 18));
    arrow.lineTo(tip + QPointF(11, 28));
    arrow.lineTo(tip + QPointF(15, 26));
    arrow.lineTo(tip + QPointF(10, 16));
    arrow.lineTo(tip + QPointF(18, 16));
    arrow.closeSubpath();
    p.setPen(QPen(Qt::black, 1.5));
    p.setBrush(Qt::white);
    p.drawPath(arrow);
}

// Works for any direction, but the two points must differ because the distance between them is a
// divisor. From (380, 215) to (420, 215) the length is 40 and the unit vector (1, 0): the shaft
// ends at x 410 and the head spans y 205 to 225 at x 402.
void bigArrow(QPainter& p, const QPointF& from, const QPointF& to)
{
    p.setPen(roundPen(Palette::accent, 5));
    const QPointF d = to - from;
    const qreal len = qSqrt(d.x() * d.x() + d.y() * d.y());
    const QPointF u = d / len;
    // The shaft stops 10 pixels short, where the head is about 11 pixels wide, so the end of the
    // 5-pixel line stays hidden under the head and the tip remains sharp.
    p.drawLine(from, to - u * 10);
    // The direction turned by a quarter; it carries the two rear corners of the head to either
    // side of the shaft.
    const QPointF n(-u.y(), u.x());
    QPainterPath head;
    head.moveTo(to);
    head.lineTo(to - u * 18 + n * 10);
    head.lineTo(to - u * 18 - n * 10);
    head.closeSubpath();
    p.fillPath(head, Palette::accent);
}

// Lays the tabs side by side, 93 by 70 pixels each, without gaps. stageAdd() repeats these sizes
// to find a tab again, and flowPanel() reserves the height. A selected index outside the list
// simply leaves all tabs dark.
void tabRow(QPainter& p, const QPointF& at, const QStringList& codes, int selected)
{
    for (int i = 0; i < codes.size(); ++i) {
        const QRectF tab(at.x() + i * 93, at.y(), 93, 70);
        QLinearGradient band(0, tab.bottom(), 0, tab.top());
        // The selected tab uses brighter ends and a brighter middle in the same gradient, so the
        // shading keeps its form and only the level changes.
        const int hi = i == selected ? 150 : 50, lo = i == selected ? 50 : 10;
        band.setColorAt(0.1, QColor(hi, hi, hi));
        band.setColorAt(0.4, QColor(lo, lo, lo));
        band.setColorAt(1.0, QColor(hi, hi, hi));
        p.setPen(QPen(QColor(0, 0, 0, 120), 1));
        p.setBrush(band);
        p.drawRect(tab);
        p.drawImage(QPointF(tab.left() + 4, tab.top() + 5), nodeIcon(codes[i], 26));
        // The thumbnails show one and the same scene, and the tab with the code GRS shows it in
        // grey, so the effect of that node can be seen in the row itself.
        landscape(p, QRectF(tab.left() + 32, tab.top() + 10, 54, 50), 0, codes[i] == QLatin1String("GRS"));
    }
}

// ---- the eleven pictures ------------------------------------------------------

void stageDrop(QPainter& p, const Words&)
{
    // The drop area with photos flying in.
    const QRectF area(300, 96, 260, 260);
    // The area is painted before the cards because the third card, from x 200 to 320, reaches over
    // its left edge at 300.
    QLinearGradient g(area.bottomRight(), area.topLeft());
    g.setColorAt(0, QColor(200, 200, 200));
    g.setColorAt(1, QColor(80, 80, 80));
    p.setPen(Qt::NoPen);
    p.setBrush(g);
    p.drawRect(area);
    p.setPen(QPen(QColor(0x50, 0x5A, 0x64), 3, Qt::DashLine));
    // Without this the dashed frame would be filled again with the gradient that is still set as
    // the brush.
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(area.adjusted(24, 24, -24, -24), 14, 14);
    Glyphs::downloadArrow(p, area.adjusted(70, 70, -70, -70), Palette::accent);
    p.setPen(QPen(Palette::light, 2));
    // Photos on their way, the last one under the cursor.
    const QRectF cards[] = { QRectF(70, 120, 120, 84), QRectF(100, 230, 120, 84), QRectF(200, 150, 120, 84) };
    for (int i = 0; i < 3; ++i) {
        p.save();
        // Moving the origin to the card's centre, turning, and moving back makes the card turn
        // about its own middle. The three angles are -8, -1 and 6 degrees.
        p.translate(cards[i].center());
        p.rotate(-8 + i * 7);
        p.translate(-cards[i].center());
        // Half of the 4-pixel pen lies outside the card, so a white border of 2 pixels remains
        // once the scene covers the inside. The white fill shows at the corners, which landscape()
        // rounds off.
        p.setPen(QPen(Qt::white, 4));
        p.setBrush(Qt::white);
        p.drawRect(cards[i]);
        landscape(p, cards[i], i);
        // Undoes the rotation, so the next card starts from slide coordinates again.
        p.restore();
    }
    mouseCursor(p, QPointF(292, 200));
    // Or pick them with the folder button.
    button(p, QRectF(600, 206, 110, 44), QString(), ButtonKind::Gray);
    Glyphs::folder(p, QRectF(639, 210, 36, 36), Palette::light);
    mouseCursor(p, QPointF(668, 236));
}

// Draws up to five rows at a pitch of 50 pixels on a shaded ground. Row i shows scene i, and the
// selected row gets a red band behind its thumbnail and name. An index that matches no drawn row
// leaves the list without a selection.
void photoList(QPainter& p, const QRectF& r, int selected, bool names)
{
    QLinearGradient g(r.bottomRight(), r.topLeft());
    g.setColorAt(0, QColor(200, 200, 200));
    g.setColorAt(1, QColor(80, 80, 80));
    p.setPen(QPen(QColor(0x8A, 0x8A, 0x8A), 2));
    p.setBrush(g);
    p.drawRect(r);
    static const char* const files[] = { "beach", "sunset", "glacier", "night", "forest" };
    for (int i = 0; i < 5; ++i) {
        const QRectF row(r.left() + 4, r.top() + 6 + i * 50, r.width() - 8, 46);
        // Stops before a row that would cross the lower edge. In the 236-pixel list of stageList()
        // the fourth row ends at 202 and the fifth would end at 252, so four are drawn.
        if (row.bottom() > r.bottom())
            break;
        if (i == selected) {
            QLinearGradient band(0, row.bottom(), 0, row.top());
            band.setColorAt(0.1, QColor(100, 12, 0));
            // This stop lies almost on top of the one before it, which makes a hard edge instead
            // of a smooth blend: a darker strip of about 5 pixels along the bottom of the 46-pixel
            // row.
            band.setColorAt(0.11, QColor(150, 0, 0));
            band.setColorAt(1, QColor(200, 20, 0));
            p.setPen(Qt::NoPen);
            p.setBrush(band);
            p.drawRoundedRect(row, 3, 3);
        }
        landscape(p, QRectF(row.left() + 4, row.top() + 3, 54, 40), i);
        if (names)
            drawText(p, QRectF(row.left() + 66, row.top(), row.width() - 70, row.height()),
                QLatin1String(files[i]), 16, Qt::white, false, Qt::AlignLeft | Qt::AlignVCenter);
    }
}

// The selected row and the large photo must show the same scene, here 1 for both, since the
// picture explains that a click in the list sets the current photo. The cursor at (200, 178) lies
// in that row, which runs from y 166 to 212.
void stageList(QPainter& p, const Words&)
{
    panel(p, QRectF(60, 96, 640, 262));
    photoList(p, QRectF(76, 110, 200, 236), 1, true);
    // The icon / list switch above the list.
    p.setPen(QPen(Palette::accentLight, 1));
    // Painted after the list because the switch overlaps its top edge, which runs at y 110 through
    // the button from 104 to 128.
    p.setBrush(Palette::accent);
    p.drawRoundedRect(QRectF(250, 104, 24, 24), 5, 5);
    Glyphs::grid(p, QRectF(253, 107, 18, 18), Qt::white);
    // The current photo with the stepping arrows.
    const QRectF big(300, 110, 380, 236);
    landscape(p, big, 1);
    // The first pass draws the left button and the second the right one, each 56 by 66 and 6
    // pixels from its side of the photo; the 62 on the right is 56 plus 6. The fill is partly
    // transparent, so the photo shows through.
    for (bool next : { false, true }) {
        const QRectF b(next ? big.right() - 62 : big.left() + 6, big.center().y() - 33, 56, 66);
        p.setPen(QPen(QColor(0x8F, 0x8F, 0x8F), 1.5));
        p.setBrush(QColor(30, 30, 30, 190));
        p.drawRoundedRect(b, 6, 6);
        (next ? Glyphs::chevronRight : Glyphs::chevronLeft)(p, b.adjusted(8, 13, -8, -13), Palette::light);
    }
    mouseCursor(p, QPointF(200, 178));
}

// Both halves use scene 2 and differ only in what the flow is meant to have done: grey, frame and
// watermark on the right. Changing the scene on one side alone would spoil the comparison.
void stageOriginalResult(QPainter& p, const Words& words)
{
    const QRectF left(60, 100, 310, 230), right(430, 100, 310, 230);
    // The backing plates go down first. They extend 8 pixels round each photo but 34 below it,
    // which leaves room for the caption that starts 4 pixels under the photo and is 26 high.
    for (const QRectF& r : { left, right })
        panel(p, r.adjusted(-8, -8, 8, 34), QColor(20, 20, 20));
    landscape(p, left, 2);
    landscape(p, right, 2, true);
    // The result carries a frame and a watermark.
    p.setPen(QPen(Qt::white, 10));
    p.setBrush(Qt::NoBrush);
    p.drawRect(right.adjusted(5, 5, -5, -5));
    // The insets of 18 and 14 pixels keep the watermark clear of the 10-pixel frame.
    drawText(p, right.adjusted(0, 0, -18, -14), QStringLiteral("© Tarnvel"), 18, QColor(255, 255, 255, 210),
        true, Qt::AlignRight | Qt::AlignBottom);
    drawText(p, QRectF(left.left(), left.bottom() + 4, left.width(), 26), QString::fromUtf8(words.original),
        17, Palette::light, true);
    drawText(p, QRectF(right.left(), right.bottom() + 4, right.width(), 26), QString::fromUtf8(words.result),
        17, Palette::light, true);
    // The plates leave a gap from x 378 to 422, and the arrow just fits into it.
    bigArrow(p, QPointF(380, 215), QPointF(420, 215));
    // The full-size button in the result's corner.
    p.setPen(QPen(QColor(255, 255, 255, 150), 1));
    p.setBrush(QColor(40, 40, 40, 220));
    p.drawRoundedRect(QRectF(right.right() - 34, right.top() + 8, 26, 26), 5, 5);
    Glyphs::eye(p, QRectF(right.right() - 32, right.top() + 10, 22, 22), Qt::white);
}

// Places its parts from the edges of the rectangle: three buttons from the left, the export pair
// from the right and the tabs from the bottom. The left group needs 176 pixels and the right one
// 198, so a panel narrower than 374 would let them overlap.
void flowPanel(QPainter& p, const QRectF& r, const QStringList& codes, int selected)
{
    p.setPen(QPen(QColor(0x8A, 0x8A, 0x8A), 2));
    p.setBrush(QColor(0x2C, 0x30, 0x34));
    p.drawRoundedRect(r, 8, 8);
    button(p, QRectF(r.left() + 8, r.top() + 8, 40, 40), QStringLiteral("+"), ButtonKind::Gray, 28, 20);
    // The minus sign here is a character outside ASCII, so the literal has to be decoded as UTF-8.
    button(p, QRectF(r.left() + 52, r.top() + 8, 40, 40), QString::fromUtf8("−"), ButtonKind::Gray, 28, 20);
    button(p, QRectF(r.left() + 96, r.top() + 8, 80, 40), QStringLiteral("Flows"), ButtonKind::Gray, 17);
    button(p, QRectF(r.right() - 158, r.top() + 10, 150, 35), QStringLiteral("Export Results"),
        ButtonKind::Green, 16);
    p.setPen(QPen(QColor(255, 255, 255, 60), 1));
    p.setBrush(QColor(255, 255, 255, 22));
    p.drawRoundedRect(QRectF(r.right() - 198, r.top() + 10, 35, 35), 7, 7);
    Glyphs::exportSettings(p, QRectF(r.right() - 195, r.top() + 13, 29, 29), Palette::light);
    // With tabs 70 pixels high, starting 78 above the bottom leaves a margin of 8 below them, the
    // same as on the left.
    tabRow(p, QPointF(r.left() + 8, r.bottom() - 78), codes, selected);
}

// Shows the moment after a click on the plus button: the cursor rests on it, and the last of three
// tabs is selected and outlined as the new node.
void stageAdd(QPainter& p, const Words&)
{
    const QRectF frame(60, 150, 680, 168);
    flowPanel(p, frame, { QStringLiteral("RSZ"), QStringLiteral("GRS"), QStringLiteral("WMR") }, 2);
    mouseCursor(p, QPointF(92, 182));
    // The new node arrives at the end of the flow.
    const QRectF newTab(frame.left() + 8 + 2 * 93, frame.bottom() - 78, 93, 70);
    p.setPen(QPen(Palette::accentLight, 3));
    p.setBrush(Qt::NoBrush);
    // Has to follow flowPanel(), which would otherwise paint over the outline.
    p.drawRect(newTab.adjusted(-2, -2, 2, 2));
    p.drawImage(QPointF(newTab.left() - 60, 94), nodeIcon(QStringLiteral("WMR"), 44));
    drawText(p, QRectF(newTab.left() - 10, 94, 200, 44), QStringLiteral("Watermark"), 18, Qt::white, true,
        Qt::AlignLeft | Qt::AlignVCenter);
    // The arrow crosses the button row of the panel at about x 300, in the free space between the
    // Flows button, which ends at 236, and the settings button, which starts at 542.
    bigArrow(p, QPointF(newTab.center().x(), 142), QPointF(newTab.center().x(), newTab.top() - 6));
}

void stageOptions(QPainter& p, const Words&)
{
    const QRectF page(60, 96, 680, 262);
    panel(p, page, QColor(60, 60, 60));
    p.drawImage(QPointF(100, 170), nodeIcon(QStringLiteral("BRT"), 64));
    const QRectF group(190, 116, 520, 224);
    p.setPen(QPen(QColor(110, 110, 110), 1));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(group, 5, 5);
    // Interrupts the upper line of the group frame for the title. The grey must equal the fill of
    // the page panel, or the patch shows as a block; it also has to come after the frame and
    // before the check box.
    p.fillRect(QRectF(group.left() + 10, group.top() - 10, 300, 20), QColor(60, 60, 60));
    checkBox(p, QPointF(group.left() + 14, group.top() - 8), true,
        QStringLiteral("Brightness, Contrast, Saturation"), 15);
    const char* const labels[] = { "Brightness", "Contrast", "Saturation" };
    // Knob positions and displayed numbers are separate arrays and have to be kept in step by
    // hand. They agree on a scale from -100 to 100: 24 gives (24 + 100) / 200 = 0.62, and -30
    // gives 0.35.
    const qreal values[] = { 0.62, 0.5, 0.35 };
    const int numbers[] = { 24, 0, -30 };
    for (int i = 0; i < 3; ++i) {
        const qreal y = group.top() + 40 + i * 62;
        drawText(p, QRectF(group.left() + 16, y, 110, 28), QLatin1String(labels[i]), 15, Palette::light,
            false, Qt::AlignLeft | Qt::AlignVCenter);
        slider(p, QRectF(group.left() + 130, y, 260, 28), values[i]);
        field(p, QRectF(group.left() + 410, y, 70, 28), QString::number(numbers[i]));
    }
    // Puts the cursor on the knob of the first slider by repeating its left offset, width and
    // value, so a change to the first value above must be made here as well.
    mouseCursor(p, QPointF(group.left() + 130 + 260 * 0.62, group.top() + 52));
}

void stageWatermark(QPainter& p, const Words&)
{
    // The stamp on the photo has to match the controls beside it: same text as the field, bold,
    // white, lower right like the chosen position button, and an alpha of 170 out of 255, about
    // 0.67, near the opacity slider's 0.65.
    const QRectF photoBox(60, 100, 380, 250);
    landscape(p, photoBox, 0);
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(30);
    font.setBold(true);
    p.setFont(font);
    p.setPen(QColor(255, 255, 255, 170));
    p.drawText(photoBox.adjusted(0, 0, -16, -12), Qt::AlignRight | Qt::AlignBottom,
        QString::fromUtf8("© My Photos"));
    // The nine position buttons with the lower right one chosen.
    const QPointF origin(500, 120);
    // Nine buttons of 40 by 34 at a pitch of 46 by 40, which leaves gaps of 6 pixels. Only row 2,
    // column 2 counts as chosen, in line with where the stamp sits.
    for (int row = 0; row < 3; ++row)
        for (int col = 0; col < 3; ++col) {
            const bool chosen = row == 2 && col == 2;
            const QRectF b(origin.x() + col * 46, origin.y() + row * 40, 40, 34);
            QLinearGradient band(0, b.bottom(), 0, b.top());
            band.setColorAt(0.1, chosen ? QColor(170, 170, 255) : QColor(150, 150, 150));
            band.setColorAt(1, chosen ? QColor(140, 140, 200) : QColor(120, 120, 120));
            p.setPen(QPen(chosen ? Qt::white : Qt::gray, 1));
            p.setBrush(band);
            p.drawRoundedRect(b, 5, 5);
        }
    field(p, QRectF(500, 250, 230, 30), QString::fromUtf8("© My Photos"));
    drawText(p, QRectF(500, 292, 90, 24), QStringLiteral("Opacity"), 14, Palette::light, false,
        Qt::AlignLeft | Qt::AlignVCenter);
    slider(p, QRectF(590, 292, 140, 24), 0.65);
    for (int i = 0; i < 3; ++i) {
        const QRectF b(500 + i * 30, 326, 24, 24);
        p.setPen(QPen(QColor(255, 255, 255, 60), 1));
        // The first of the three style buttons is drawn as pressed, since the stamp is set in
        // bold.
        p.setBrush(i == 0 ? QBrush(Palette::accent) : QBrush(QColor(255, 255, 255, 22)));
        p.drawRoundedRect(b, 5, 5);
        (i == 0          ? Glyphs::letterBold
                : i == 1 ? Glyphs::letterItalic
                         : Glyphs::letterUnderlined)(p, b, Qt::white);
    }
    // The colour box, filled with the white used for the stamp.
    p.setPen(QPen(Qt::white, 1));
    p.setBrush(Qt::white);
    p.drawRoundedRect(QRectF(600, 326, 40, 24), 3, 3);
}

// Three columns, 200 wide at a pitch of 240, each headed by a 64-pixel icon; 68 pixels on either
// side centre it. The drawings below use absolute positions, so moving a column means moving its
// drawing too.
void stageGeometry(QPainter& p, const Words&)
{
    const char* const codes[] = { "RSZ", "CRP", "RTT" };
    for (int i = 0; i < 3; ++i) {
        const qreal x = 60 + i * 240;
        panel(p, QRectF(x, 96, 200, 262), QColor(55, 55, 55));
        p.drawImage(QPointF(x + 68, 106), nodeIcon(QLatin1String(codes[i]), 64));
    }
    // Resize: a large photo becomes a small one.
    landscape(p, QRectF(76, 190, 110, 76), 0);
    bigArrow(p, QPointF(130, 272), QPointF(130, 300));
    // Keeps nearly the same proportions as the 110 by 76 original and the same centre at x 131, so
    // it reads as the same photo made smaller.
    landscape(p, QRectF(108, 304, 46, 32), 0);
    // Crop: margins drawn over the photo.
    const QRectF cropPhoto(316, 190, 168, 120);
    landscape(p, cropPhoto, 1);
    // The two dark strips are see-through, so the part to be cut away stays visible. They take 22
    // pixels each from the 120 of the photo, and the dashed frame encloses the 76 that remain.
    p.fillRect(QRectF(cropPhoto.left(), cropPhoto.top(), cropPhoto.width(), 22), QColor(0, 0, 0, 150));
    p.fillRect(
        QRectF(cropPhoto.left(), cropPhoto.bottom() - 22, cropPhoto.width(), 22), QColor(0, 0, 0, 150));
    p.setPen(QPen(Qt::white, 2, Qt::DashLine));
    p.setBrush(Qt::NoBrush);
    p.drawRect(cropPhoto.adjusted(0, 22, 0, -22));
    // Rotate: the photo turned a quarter.
    p.save();
    // The origin moves to the middle of the third column, and the scene is then drawn
    // symmetrically about it. After the quarter turn the 140 by 96 picture covers x 592 to 688 and
    // y 192 to 332.
    p.translate(640, 262);
    p.rotate(90);
    landscape(p, QRectF(-70, -48, 140, 96), 2);
    // Ends the rotation so that the symbol after it is placed upright in slide coordinates.
    p.restore();
    Glyphs::rotateRight(p, QRectF(700, 300, 44, 44), Palette::light);
}

// Draws the four fixed entries, a separator and then one row per flow. The highlighted index
// counts through both parts and skips the separator: 1 is "Save...", and 5 is the second flow
// because the flows start at 4. Rows are not checked against the panel height; three flows need
// 224 pixels.
void flowsMenu(QPainter& p, const QRectF& r, const QStringList& flows, int highlighted)
{
    panel(p, r, QColor(30, 30, 30));
    const std::pair<const char*, Glyph> fixed[]
        = { { "Clear", Glyphs::newPage }, { "Save...", Glyphs::floppy }, { "Delete...", Glyphs::trash },
              { "Go To Flows Location", Glyphs::folderArrow } };
    qreal y = r.top() + 6;
    int index = 0;
    // Captures y and index by reference and advances both, so the order of the calls is the order
    // of the rows. The highlight is painted first because symbol and text go on top of it.
    auto row = [&](const QString& text, const Glyph& glyph) {
        const QRectF line(r.left() + 6, y, r.width() - 12, 28);
        if (index == highlighted) {
            p.setPen(Qt::NoPen);
            p.setBrush(QColor(0, 20, 200));
            p.drawRoundedRect(line, 5, 5);
        }
        // Flow rows pass no symbol. The space for it stays empty, so their names line up with the
        // texts of the fixed entries.
        if (glyph)
            glyph(p, QRectF(line.left() + 4, line.top() + 4, 20, 20), Palette::light);
        drawText(p, line.adjusted(32, 0, 0, 0), text, 15, Qt::white, false, Qt::AlignLeft | Qt::AlignVCenter);
        y += 30;
        ++index;
    };
    for (const auto& [text, glyph] : fixed)
        row(QLatin1String(text), glyph);
    p.fillRect(QRectF(r.left() + 16, y + 2, r.width() - 26, 1), QColor(200, 200, 200));
    // Makes room for the separator by moving y alone; the index stays, so the line does not count
    // as an entry.
    y += 8;
    for (const QString& flow : flows)
        row(flow, nullptr);
}

void stageSaveLoad(QPainter& p, const Words&)
{
    button(p, QRectF(70, 110, 90, 40), QStringLiteral("Flows"), ButtonKind::Gray, 17);
    // Index 1 highlights "Save...", the entry whose name prompt the arrow leads to.
    flowsMenu(p, QRectF(70, 156, 270, 200), { QStringLiteral("sample.flow") }, 1);
    bigArrow(p, QPointF(350, 218), QPointF(410, 218));
    // The name prompt of "Save...".
    const QRectF dialog(420, 130, 320, 170);
    QLinearGradient g(dialog.bottomRight(), dialog.topLeft());
    g.setColorAt(0, QColor(10, 10, 10));
    g.setColorAt(1, QColor(80, 80, 80));
    p.setPen(QPen(Qt::gray, 2));
    p.setBrush(g);
    p.drawRoundedRect(dialog, 3, 3);
    drawText(p, QRectF(440, 146, 280, 24), QStringLiteral("Flow name"), 15, Palette::light, false,
        Qt::AlignLeft | Qt::AlignVCenter);
    // The name typed here comes back as "Holiday prints.flow" in the menu and the delete list of
    // the next slide, so the two should change together.
    field(p, QRectF(440, 178, 280, 32), QStringLiteral("Holiday prints"));
    button(p, QRectF(540, 240, 80, 36), QStringLiteral("OK"), ButtonKind::Gray, 16);
    button(p, QRectF(630, 240, 90, 36), QStringLiteral("Cancel"), ButtonKind::Gray, 16);
}

void stageFavourites(QPainter& p, const Words&)
{
    // With four fixed entries in front, index 5 highlights the second flow, the one saved on the
    // slide before.
    flowsMenu(p, QRectF(60, 96, 290, 262),
        { QStringLiteral("sample.flow"), QStringLiteral("Holiday prints.flow"),
            QStringLiteral("Web small.flow") },
        5);
    mouseCursor(p, QPointF(220, 290));
    // The delete dialog.
    const QRectF dialog(400, 100, 340, 250);
    QLinearGradient g(dialog.bottomRight(), dialog.topLeft());
    g.setColorAt(0, QColor(10, 10, 10));
    g.setColorAt(1, QColor(80, 80, 80));
    p.setPen(QPen(Qt::gray, 2));
    p.setBrush(g);
    p.drawRoundedRect(dialog, 3, 3);
    drawText(p, QRectF(416, 108, 300, 26), QStringLiteral("Delete the flow"), 16, Qt::white, true,
        Qt::AlignLeft | Qt::AlignVCenter);
    p.setPen(QPen(QColor(110, 110, 110), 1));
    p.setBrush(QColor(35, 35, 35));
    p.drawRect(QRectF(416, 140, 308, 150));
    // Holds the same three flows as the menu on the left, so a change to one list belongs in the
    // other. The first row gets the red selection bar below.
    const char* const names[] = { "Web small.flow", "Holiday prints.flow", "sample.flow" };
    for (int i = 0; i < 3; ++i) {
        const QRectF row(420, 144 + i * 30, 300, 28);
        if (i == 0) {
            p.setPen(Qt::NoPen);
            p.setBrush(QColor(170, 10, 0));
            p.drawRect(row);
        }
        drawText(p, row.adjusted(8, 0, 0, 0), QLatin1String(names[i]), 15, Qt::white, false,
            Qt::AlignLeft | Qt::AlignVCenter);
    }
    button(p, QRectF(536, 302, 90, 32), QStringLiteral("Cancel"), ButtonKind::Gray, 15);
    button(p, QRectF(634, 302, 90, 32), QStringLiteral("Delete"), ButtonKind::Red, 15);
}

// Draws a frame with its title set into the upper line. The title patch has a fixed width, 110
// pixels with a check box and 140 without, so a longer title would run past it.
void groupFrame(QPainter& p, const QRectF& r, const QString& title, bool checkable)
{
    p.setPen(QPen(QColor(110, 110, 110), 1));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(r, 5, 5);
    const QRectF label(r.left() + 10, r.top() - 10, checkable ? 110 : 140, 20);
    // Covers the frame line behind the title. It is one flat grey, while the dialog behind it is
    // shaded from 80 down to 10, so a dialog in other colours would need another value.
    p.fillRect(label, QColor(52, 52, 52));
    if (checkable)
        checkBox(p, QPointF(label.left() + 4, label.top() + 2), true, title);
    else
        drawText(p, label, title, 15, Qt::white, true);
}

void stageExportSettings(QPainter& p, const Words&)
{
    // The gear button, pointing at the dialog it opens.
    p.setPen(QPen(QColor(255, 255, 255, 150), 1));
    p.setBrush(QColor(255, 255, 255, 60));
    p.drawRoundedRect(QRectF(70, 190, 44, 44), 8, 8);
    Glyphs::exportSettings(p, QRectF(74, 194, 36, 36), Qt::white);
    button(p, QRectF(70, 246, 150, 35), QStringLiteral("Export Results"), ButtonKind::Green, 16);
    // Starts 10 pixels to the right of the gear button, at the height of its centre, and ends 14
    // pixels before the dialog.
    bigArrow(p, QPointF(124, 212), QPointF(236, 212));
    const QRectF dialog(250, 92, 490, 272);
    QLinearGradient g(dialog.bottomRight(), dialog.topLeft());
    g.setColorAt(0, QColor(10, 10, 10));
    g.setColorAt(1, QColor(80, 80, 80));
    p.setPen(QPen(Qt::gray, 2));
    p.setBrush(g);
    p.drawRoundedRect(dialog, 3, 3);
    // Right-aligns a caption so that it ends at x 470, 10 pixels before the fields that begin at
    // 480. Passing the y of the field puts both on one line, as their height of 26 is the same.
    auto label = [&](qreal y, const char* text) {
        drawText(p, QRectF(270, y, 200, 26), QLatin1String(text), 14, Palette::light, false,
            Qt::AlignRight | Qt::AlignVCenter);
    };
    groupFrame(p, QRectF(264, 108, 462, 104), QStringLiteral("Output Format"), false);
    label(116, "Format:");
    field(p, QRectF(480, 116, 140, 26), QStringLiteral("JPEG"), true);
    label(148, "Quiality:");
    // The knob position and the number in the field beside it are set separately and have to
    // agree: 0.9 for 90.
    slider(p, QRectF(480, 148, 170, 26), 0.9);
    field(p, QRectF(664, 148, 52, 26), QStringLiteral("90"));
    label(180, "Background:");
    p.setPen(QPen(QColor(0x8F, 0x8F, 0x8F), 1));
    p.setBrush(Qt::white);
    // The box is 4 pixels lower in height than the caption and starts 2 pixels further down, which
    // keeps both on the same centre line.
    p.drawRoundedRect(QRectF(480, 182, 140, 22), 3, 3);
    groupFrame(p, QRectF(264, 228, 462, 74), QStringLiteral("Rename"), true);
    label(236, "New Name:");
    field(p, QRectF(480, 236, 236, 26), QStringLiteral("holiday"));
    label(268, "Numbers:");
    field(p, QRectF(480, 268, 120, 26), QStringLiteral("All"), true);
    checkBox(p, QPointF(270, 316), true, QStringLiteral("Open Destination Folder When Done"), 14);
    button(p, QRectF(560, 330, 76, 28), QStringLiteral("Cancel"), ButtonKind::Gray, 14);
    button(p, QRectF(644, 330, 76, 28), QStringLiteral("Ok"), ButtonKind::Gray, 14);
}

// Shows an export under way on the left and the folder with the finished photos on the right. Only
// the word between the two numbers of the progress line depends on the language.
void stageExport(QPainter& p, const Words& words)
{
    const QRectF dialog(60, 92, 420, 272);
    QLinearGradient g(dialog.bottomRight(), dialog.topLeft());
    g.setColorAt(0, QColor(10, 10, 10));
    g.setColorAt(1, QColor(80, 80, 80));
    p.setPen(QPen(Qt::gray, 2));
    p.setBrush(g);
    p.drawRoundedRect(dialog, 3, 3);
    // The last written photo, the "n of m" line, the bar, Pause and Stop.
    const QRectF preview(76, 104, 388, 152);
    p.fillRect(preview, QColor(24, 24, 24));
    // Centred across the preview, with 6 pixels free above and below the 140-pixel photo in its
    // 152-pixel area.
    const QRectF shot(preview.center().x() - 100, preview.top() + 6, 200, 140);
    landscape(p, shot, 3, true);
    p.setPen(QPen(Qt::white, 6));
    p.setBrush(Qt::NoBrush);
    // As the pen is 6 wide and runs 3 pixels inside the edge, the white frame stays within the
    // photo.
    p.drawRect(shot.adjusted(3, 3, -3, -3));
    drawText(p, QRectF(76, 260, 388, 30),
        QStringLiteral("2 ") + QString::fromUtf8(words.of) + QStringLiteral(" 3"), 20, Qt::white, true,
        Qt::AlignLeft | Qt::AlignVCenter);
    const QRectF bar(76, 294, 388, 20);
    p.setPen(QPen(QColor(110, 110, 110), 1));
    p.setBrush(QColor(30, 30, 30));
    p.drawRoundedRect(bar, 4, 4);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0, 170, 0));
    // The filled part is 0.33 of 388, about 128 pixels. The percentage drawn over it is a separate
    // literal, so both need the same change; the text comes after the fill so that it is not
    // covered.
    p.drawRoundedRect(QRectF(bar.left(), bar.top(), bar.width() * 0.33, bar.height()), 4, 4);
    drawText(p, bar, QStringLiteral("33%"), 13, Qt::white, true);
    button(p, QRectF(278, 322, 88, 30), QStringLiteral("Pause"), ButtonKind::Gray, 15);
    button(p, QRectF(376, 322, 88, 30), QStringLiteral("Stop"), ButtonKind::Red, 15);
    bigArrow(p, QPointF(500, 210), QPointF(556, 210));
    // The output folder with the written photos.
    Glyphs::folder(p, QRectF(576, 100, 160, 160), QColor(0xE8, 0xC0, 0x60));
    // The thumbnails are grey because they stand for processed photos, like the one in the
    // preview. At a pitch of 52 they span x 584 to 734, under the folder symbol.
    for (int i = 0; i < 3; ++i)
        landscape(p, QRectF(584 + i * 52, 266, 46, 34), i, true);
    // Folder path and folder name are fixed text and do not follow the clock, so repeated runs
    // show the same picture.
    drawText(p, QRectF(540, 306, 240, 22), QStringLiteral("Tarnvel/Glintwave/"), 13, Palette::light);
    drawText(p, QRectF(540, 326, 240, 22), QStringLiteral("2024-05-18_14-30-05"), 13, Palette::light);
}

using Stage = void (*)(QPainter&, const Words&);
// The position is the step number minus one and has to match the entry in kSlides. Stages that
// need no translated words still take the parameter, because the table holds a single function
// type.
const Stage kStages[] = { stageDrop, stageList, stageOriginalResult, stageAdd, stageOptions, stageWatermark,
    stageGeometry, stageSaveLoad, stageFavourites, stageExportSettings, stageExport };

// Paints one slide from the back to the front: background, header, picture, text strip. The number
// must be 1 to 11 and the language 0 to 2; both index the tables without a check.
QImage slide(int number, int language)
{
    // A new QImage has undefined pixels, so the gradient over the full area has to be painted
    // before anything else.
    QImage image(kWidth, kHeight, QImage::Format_RGB32);
    QPainter p(&image);
    preparePainter(p);
    QLinearGradient back(kWidth, kHeight, 0, 0);
    back.setColorAt(0, QColor(18, 18, 20));
    back.setColorAt(1, QColor(78, 80, 84));
    p.fillRect(image.rect(), back);

    // Step number and title.
    p.setPen(Qt::NoPen);
    p.setBrush(Palette::accent);
    p.drawEllipse(QPointF(62, 46), 24, 24);
    // This box has the same centre as the disc, (62, 46), so the number sits in its middle whether
    // it has one digit or two.
    drawText(p, QRectF(38, 22, 48, 48), QString::number(number), 22, Qt::white, true);
    const SlideText& text = kSlides[number - 1].text[language];
    drawText(p, QRectF(100, 20, kWidth - 130, 52), QString::fromUtf8(text.title), 30, Qt::white, true,
        Qt::AlignLeft | Qt::AlignVCenter);
    p.fillRect(QRectF(40, 78, kWidth - 80, 2), QColor(255, 255, 255, 40));

    // A stage may leave any pen and brush behind, but it must restore transformations and
    // clipping, since the text strip is painted afterwards with the same painter.
    kStages[number - 1](p, kWords[language]);

    // What to do, below the picture.
    p.fillRect(QRectF(0, 368, kWidth, kHeight - 368), QColor(0, 0, 0, 90));
    const QRectF bodyBox(36, 376, kWidth - 72, kHeight - 380);
    QFont bodyFont(QStringLiteral("DejaVu Sans"));
    // Size and flags for measuring repeat those passed to drawText() at the end. If they drift
    // apart, the check below measures a different text from the one on the slide.
    bodyFont.setPixelSize(23);
    // Wraps the text at the box width of 728. The resulting rectangle may be taller than the 120
    // pixels available, and that is how an overlong text is noticed.
    const QRect needed = QFontMetrics(bodyFont).boundingRect(
        bodyBox.toRect(), Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, QString::fromUtf8(text.body));
    // Only a message: the slide is still painted and returned, so the output of a run has to be
    // read after texts have changed.
    if (needed.height() > bodyBox.height())
        std::fprintf(stderr, "slide %d (%s): the text does not fit\n", number, kLanguages[language]);
    drawText(p, bodyBox, QString::fromUtf8(text.body), 23, QColor(0xE0, 0xE4, 0xE8), false,
        Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap);
    return image;
}

} // namespace

// Writes 33 images, named from the step number without leading zeros and the language code, such
// as Resources/GW1_en.jpeg and Resources/GW11_ru.jpeg.
void makeHelpSlides(const Output& out)
{
    // The limits 11 and 3 are plain numbers. They must match the lengths of kSlides and kStages
    // and of the language tables, because slide() reads past the end of a table if they are
    // larger.
    for (int number = 1; number <= 11; ++number)
        for (int language = 0; language < 3; ++language)
            out.saveJpeg(slide(number, language),
                QStringLiteral("Resources/GW%1_%2.jpeg").arg(number).arg(QLatin1String(kLanguages[language])),
                88);
}
