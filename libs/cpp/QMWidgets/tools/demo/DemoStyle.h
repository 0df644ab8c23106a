/*
 * Builds one Qt style sheet that gives push buttons their pictures by object name. Each table row
 * adds a rule, and a last rule marks the drawing tool that is checked. The text takes effect only
 * once it is set on an application or widget, and a rule matches only a QPushButton whose object
 * name equals the entry exactly.
 */
#pragma once

#include <QString>

// The look a host program gives the tools' text-less buttons, through their
// object names, with pictures of the shared resource bundle.
inline QString screenToolsDemoStyleSheet()
{
    QString sheet;
    const std::pair<const char*, const char*> pictures[] = {
        { "ImageNoteEditorPen", "Pen_cur" },
        { "ImageNoteEditorEraser", "Eraser_cur" },
        { "ImageNoteEditorHighlighter", "Highlighter_cur" },
        { "ImageNoteEditorRectangle", "Rect_cur" },
        { "ImageNoteEditorFilledRectangle", "FilledRect_cur" },
        { "ImageNoteEditorOval", "Oval_cur" },
        { "ImageNoteEditorBlur", "Blur_cur" },
        { "ImageNoteEditorLine", "Line_cur" },
        { "ImageNoteEditorArrow", "Arrow_cur" },
        { "ImageNoteEditorText", "Text_cur" },
        { "ImageNoteEditorThikness", "3px" },
        { "ImageNoteEditorUndo", "RotateLeft" },
        { "ImageNoteEditorRedo", "RotateRight" },
        { "ImageNoteEditorSave", "save" },
        { "ImageNoteEditorApp", "appbutton" },
        { "ImageNoteEditorQuit", "close" },
        { "NoteEditWidgetAccept", "save" },
        { "NoteEditWidgetReject", "close" },
        // The viewer's pictures, named for its buttons: "ZoomOutButton"
        // shows the "+", "ZoomInButton" the "-".
        { "NoteEditWidgetInc", "ZoomOutButton" },
        { "NoteEditWidgetDec", "ZoomInButton" },
    };
    // The first row gives "QPushButton#ImageNoteEditorPen { image: url(:/Pen_cur.png); ... }". The
    // minimum size keeps room for the picture, as a button without text asks for little by itself.
    for (const auto& [name, picture] : pictures)
        sheet
            += QStringLiteral("QPushButton#%1 { image: url(:/%2.png); min-width: 28px; min-height: 28px; }\n")
                   .arg(QLatin1String(name), QLatin1String(picture));
    // Only a checkable button can match these selectors. The picture stays, because the rule adds
    // a background without naming an image.
    sheet += QStringLiteral(
        "QPushButton#ImageNoteEditorPen:checked, QPushButton#ImageNoteEditorEraser:checked,"
        " QPushButton#ImageNoteEditorHighlighter:checked,"
        " QPushButton#ImageNoteEditorRectangle:checked,"
        " QPushButton#ImageNoteEditorFilledRectangle:checked,"
        " QPushButton#ImageNoteEditorOval:checked, QPushButton#ImageNoteEditorBlur:checked,"
        " QPushButton#ImageNoteEditorLine:checked, QPushButton#ImageNoteEditorArrow:checked,"
        " QPushButton#ImageNoteEditorText:checked { background: #8cc8f0; border-radius: 4px; }\n");
    return sheet;
}
