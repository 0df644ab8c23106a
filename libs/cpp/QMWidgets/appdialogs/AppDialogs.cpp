// The application object's slots that open the frame's dialogs.

#include "frame/App.h"

#include "cssedit/CssEditor.h"
#include "dialogs/AboutDialog.h"
#include "dialogs/HelpDialog.h"
#include "frame/GuardedDialog.h"
#include "reminders/JoinDialog.h"
#include "reminders/TellDialog.h"

#include <QTimer>

namespace QMWidgets {

// Only stores the list; slotHelp turns it into slides, in list order, when it first builds the
// dialog.
void App::setHelpImages(const QStringList& images)
{
    m_helpImages = images;
}

// Like the images, this is read when the help dialog is first built. A later change is returned by
// helpVideoUrl() but does not reach an existing dialog.
void App::setHelpVideoUrl(const QString& url)
{
    m_helpVideoUrl = url;
}

QString App::helpVideoUrl() const
{
    return m_helpVideoUrl;
}

void App::slotHelp()
{
    // Built once; later changes of the help images do not reach it.
    if (!m_helpDialog) {
        m_helpDialog = new HelpDialog(mainWidget());
        // qAsConst keeps the loop from detaching, and so copying, a shared list.
        for (const QString& image : qAsConst(m_helpImages))
            m_helpDialog->addSlide(image);
        if (!m_helpVideoUrl.isEmpty())
            m_helpDialog->setVideoUrl(m_helpVideoUrl);
    }
    m_helpDialog->raise();
    m_helpDialog->activateWindow();
    m_helpDialog->show();
}

namespace {

int helpOnStartDelayMs = App::defaultHelpOnStartDelayMs;

} // namespace

void App::setHelpOnStartDelay(int ms)
{
    helpOnStartDelayMs = ms;
}

// The instance is the timer's context object, so the call is dropped if the application object
// goes away before the delay ends.
void App::showHelpOnStart()
{
    if (HelpDialog::isShownOnStart())
        QTimer::singleShot(helpOnStartDelayMs, instance(), &App::slotHelp);
}

void App::slotAbout()
{
    GuardedDialog<AboutDialog>(mainWidget()).exec();
}

void App::slotShareApp()
{
    // The parent is whichever window is active now, which is null when none of the application's
    // windows has focus.
    GuardedDialog<TellDialog>(QApplication::activeWindow()).exec();
}

void App::slotJoin()
{
    GuardedDialog<JoinDialog>(QApplication::activeWindow()).exec();
}

void App::slotShowCssEditor()
{
    // Each call opens a window of its own; closing it frees it.
    auto* editor = new CssEditor(nullptr);
    editor->setAttribute(Qt::WA_DeleteOnClose);
    editor->show();
}

void App::slotCheckUpdate()
{
    qDebug("Not implemented");
}

void App::slotStartCount()
{
}

void App::initStartCount()
{
    if (isStoreEdition())
        return;
    const QString key = QStringLiteral("Initialized");
    if (!setting(key, false).toBool()) {
        QTimer::singleShot(1000, this, &App::slotStartCount);
        // Written when the timer is armed, not when it fires, so quitting within that second does
        // not arm it again next run.
        setSetting(key, true);
    }
}

} // namespace QMWidgets
