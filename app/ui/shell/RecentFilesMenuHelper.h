#pragma once
// Keeps one open-recent submenu: the list lives in the preferences under its key (absolute URL
// texts, most recent first, no duplicates, at most five) and the menu mirrors it, rebuilt when
// the shell changes that key and before the menu opens (so a change of the file from outside
// shows too). Picking an entry calls the open callback with the URL, whether or not the file
// still exists: the open command reports a missing one and the entry stays. Main thread only.
#include <functional>

#include <QMenu>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>

class RecentFilesMenuHelper : public QObject {
    Q_OBJECT
public:
    static constexpr int MAX_RECENT_FILES = 5;
    typedef std::function<void(const QUrl&)> tOpenFileCallback;

    // The menu is filled by this object only; it is rebuilt at once.
    RecentFilesMenuHelper(QMenu* pMenu, const QString& userDefaultsKey, tOpenFileCallback fnOpenFileCallback,
                          QObject* pParent = nullptr);

    // Puts the URL text at the top of the list; an empty text does nothing.
    void addFilePathToUserDefaults(const QString& urlText);

    // The URL text of a local file as the list stores it.
    static QString UrlTextForFile(const QString& path);

    QMenu* GetMenu() const { return m_pMenu; }

public slots:
    void fileMenuItemClicked();
    void clearMenuItemClicked();

private:
    void OnPreferenceChanged(const QString& key);
    void Rebuild();

    QPointer<QMenu> m_pMenu;
    QString m_UserDefaultsKey;
    tOpenFileCallback m_fnOpenFileCallback;
};
