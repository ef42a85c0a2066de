/*
 * Keeps a menu of recently opened files in step with a list of URL texts stored in the preferences
 * under one key. Adding a file or clearing the list writes the preferences, syncs them, then
 * announces the key. Every helper on that key, this one included, then rebuilds its menu from the
 * stored list. The menu is also rebuilt each time it is about to show. Each entry carries its
 * stored URL text, which is parsed again when the entry is picked.
 */
#include "app/ui/shell/RecentFilesMenuHelper.h"

#include <memory>

#include <QAction>
#include <QFileInfo>
#include <QMenu>
#include <QSettings>
#include <QStringList>

#include "app/ui/services/ProgramSettingsStore.h"

namespace {

// Each call opens its own preferences object and drops it on return, so it reads what the last
// sync wrote. A missing key gives an empty list.
QStringList ReadList(const QString& key)
{
    const std::unique_ptr<QSettings> pSettings(NewVlPreferences());
    return pSettings->value(key).toStringList();
}

// The path of a file URL text; empty when the text makes no URL with a path.
QString PathOfUrlText(const QString& urlText)
{
    // Strict parsing rejects malformed text instead of repairing it. A URL with another scheme
    // yields its path part, which must still be non-empty to make an entry.
    const QUrl url(urlText, QUrl::StrictMode);
    if (!url.isValid())
        return QString();
    return url.isLocalFile() ? url.toLocalFile() : url.path();
}

}  // namespace

RecentFilesMenuHelper::RecentFilesMenuHelper(QMenu* pMenu, const QString& userDefaultsKey,
                                             tOpenFileCallback fnOpenFileCallback, QObject* pParent)
    : QObject(pParent), m_pMenu(pMenu), m_UserDefaultsKey(userDefaultsKey),
      m_fnOpenFileCallback(std::move(fnOpenFileCallback))
{
    connect(&PreferencesNotifier::Instance(), &PreferencesNotifier::PreferenceChanged, this,
            &RecentFilesMenuHelper::OnPreferenceChanged);
    if (m_pMenu) {
        m_pMenu->setToolTipsVisible(true);
        connect(m_pMenu, &QMenu::aboutToShow, this, &RecentFilesMenuHelper::Rebuild);
    }
    // Fills the menu before its first show, so a caller that reads its actions at once finds the
    // entries.
    Rebuild();
}

QString RecentFilesMenuHelper::UrlTextForFile(const QString& path)
{
    // The relative path "a.txt" becomes the absolute path under the current folder. Encoding it
    // the same way each time lets the duplicate check below match the same file.
    return QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath()).toString(QUrl::FullyEncoded);
}

void RecentFilesMenuHelper::addFilePathToUserDefaults(const QString& urlText)
{
    if (urlText.isEmpty())
        return;
    // Builds the new text first, then the stored entries without duplicates. With a stored list
    // b,a,c,d,e, adding a gives a,b,c,d,e. Adding f gives f,b,a,c,d,e, and the trim below drops e.
    QStringList list;
    list.append(urlText);
    for (const QString& entry : ReadList(m_UserDefaultsKey))
        if (!list.contains(entry))
            list.append(entry);
    while (list.size() > MAX_RECENT_FILES)
        list.removeLast();
    {
        const std::unique_ptr<QSettings> pSettings(NewVlPreferences());
        pSettings->setValue(m_UserDefaultsKey, list);
        // Synced before the announcement, so listeners that open their own preferences object read
        // the new list.
        pSettings->sync();
    }
    PreferencesNotifier::Instance().Announce(m_UserDefaultsKey);
}

void RecentFilesMenuHelper::OnPreferenceChanged(const QString& key)
{
    if (key == m_UserDefaultsKey)
        Rebuild();
}

void RecentFilesMenuHelper::Rebuild()
{
    if (!m_pMenu)
        return;
    // Not QMenu::clear(): the entry whose action led here may still be emitting its signal.
    const QList<QAction*> vOld = m_pMenu->actions();
    for (QAction* pOld : vOld) {
        m_pMenu->removeAction(pOld);
        // Only actions this menu owns are deleted, and that deletion waits until control returns
        // to the event loop.
        if (pOld->parent() == m_pMenu)
            pOld->deleteLater();
    }
    for (const QString& urlText : ReadList(m_UserDefaultsKey)) {
        // An entry written by someone else that names no file is left out of the menu.
        const QString path = PathOfUrlText(urlText);
        if (path.isEmpty())
            continue;
        QAction* pItem = m_pMenu->addAction(QFileInfo(path).fileName());
        pItem->setObjectName(QStringLiteral("RecentFileItem"));
        pItem->setData(urlText);
        // The label shows only the file name, so two files with the same name differ only in this
        // full-path tip.
        pItem->setToolTip(path);
        connect(pItem, &QAction::triggered, this, &RecentFilesMenuHelper::fileMenuItemClicked);
    }
    m_pMenu->addSeparator();
    QAction* pClear = m_pMenu->addAction(QStringLiteral("Clear Menu"));
    pClear->setObjectName(QStringLiteral("ClearMenuItem"));
    connect(pClear, &QAction::triggered, this, &RecentFilesMenuHelper::clearMenuItemClicked);
}

void RecentFilesMenuHelper::fileMenuItemClicked()
{
    auto* pItem = qobject_cast<QAction*>(sender());
    if (!pItem || !m_fnOpenFileCallback)
        return;
    // Parses the stored text again, not the shown path. Text that no longer parses, or parses to
    // an empty URL, opens nothing.
    const QUrl url(pItem->data().toString(), QUrl::StrictMode);
    if (url.isValid() && !url.isEmpty())
        m_fnOpenFileCallback(url);
}

void RecentFilesMenuHelper::clearMenuItemClicked()
{
    {
        const std::unique_ptr<QSettings> pSettings(NewVlPreferences());
        // With the key removed, the next rebuild reads an empty list and leaves only the separator
        // and the Clear entry.
        pSettings->remove(m_UserDefaultsKey);
        pSettings->sync();
    }
    PreferencesNotifier::Instance().Announce(m_UserDefaultsKey);
}
