// A stand-in for the user of the real program, loaded into it as a Qt generic plugin
// (QT_QPA_GENERIC_PLUGINS=velmarquitdriver). It walks the program's own windows to the place
// where a quit is to come and appends what it reached, one line each, to the file named by
// VELMAR_DRIVE_LOG. VELMAR_DRIVE names the walk:
//   idle           none: the main window is up and the event loop runs ("ready")
//   import-alert   Window > Monitor Profile..., Import..., Open profile..., the file named by
//                  VELMAR_DRIVE_FILE: the "LoadProfile failed" alert is up ("alert ...")
//   presets-menu   Window > Routing Presets..., once a unit is listed there: the preset list's
//                  context menu is up ("menu ...")
//   presets-alert  the same editor, then File > Open Profile... of the file: its alert is up
//                  ("alert ...")
//   steps          the steps in VELMAR_DRIVE_STEPS, split by "|", one after the other, each
//                  marked as done; then "done", or "stuck ..." where the program shows else:
//                    window        the main window is up
//                    alert:TEXT    an alert with the message TEXT is up (another one is stuck)
//                    press:BUTTON  the button of that alert is clicked
//                    key:KEYS      the keys (e.g. Ctrl+Q) are pressed in the main window,
//                                  once it is the active window
//                    back          no dialog is up; marks "back modified" while the main window
//                                  shows the edited mark
// VELMAR_DRIVE_END=session: once there, the application is asked to quit, as the session
// manager does when the session ends. VELMAR_DRIVE_HOLD=1: the teardown is held ("held") until a
// signal ends the program. Each step waits for what it needs; a tick looks every 20 ms.
#include <unistd.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QFile>
#include <QFileDialog>
#include <QGenericPlugin>
#include <QKeySequence>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QWidget>

namespace {

QWidget* VisibleWidget(const QString& name)
{
    for (QWidget* p : QApplication::allWidgets())
        if (p->objectName() == name && p->isVisible())
            return p;
    return nullptr;
}

QAction* MenuAction(const QString& text)
{
    for (QWidget* p : QApplication::allWidgets())
        if (auto* pMenu = qobject_cast<QMenu*>(p))
            for (QAction* pAction : pMenu->actions())
                if (pAction->text() == text)
                    return pAction;
    return nullptr;
}

// The names of a widget's parents, nearest first: "ImpProf<MonCntlConf".
QString Lineage(QWidget* p)
{
    QStringList names;
    for (QWidget* pParent = p->parentWidget(); pParent; pParent = pParent->parentWidget())
        if (!pParent->objectName().isEmpty())
            names << pParent->objectName();
    return names.join(QLatin1Char('<'));
}

class CQuitDriver : public QObject {
public:
    CQuitDriver()
        : m_Walk(qEnvironmentVariable("VELMAR_DRIVE")), m_LogPath(qEnvironmentVariable("VELMAR_DRIVE_LOG")),
          m_FilePath(qEnvironmentVariable("VELMAR_DRIVE_FILE")),
          m_Steps(qEnvironmentVariable("VELMAR_DRIVE_STEPS").split(QLatin1Char('|'), Qt::SkipEmptyParts))
    {
        connect(&m_Tick, &QTimer::timeout, this, [this] { Tick(); });
        m_Tick.start(20);
        if (qEnvironmentVariableIntValue("VELMAR_DRIVE_HOLD") == 1)
            connect(qApp, &QCoreApplication::aboutToQuit, this, [this] {
                Mark(QStringLiteral("held"));
                for (;;)
                    ::pause();
            });
    }

private:
    void Mark(const QString& line)
    {
        QFile file(m_LogPath);
        if (file.open(QIODevice::Append))
            file.write((line + QLatin1Char('\n')).toUtf8());
    }
    // Runs fn from the event loop, where it may start a dialog's loop of its own.
    void Post(std::function<void()> fn) { QTimer::singleShot(0, this, std::move(fn)); }
    void Reached(const QString& line)
    {
        Mark(line);
        m_nStep = -1;
        if (qEnvironmentVariable("VELMAR_DRIVE_END") == QLatin1String("session"))
            Post([] { QCoreApplication::quit(); });
    }

    void Tick()
    {
        if (m_Walk == QLatin1String("idle") && m_nStep == 0 && VisibleWidget(QStringLiteral("MainWindow")))
            Reached(QStringLiteral("ready"));
        else if (m_Walk == QLatin1String("import-alert"))
            ImportAlert();
        else if (m_Walk == QLatin1String("presets-menu") || m_Walk == QLatin1String("presets-alert"))
            Presets();
        else if (m_Walk == QLatin1String("steps"))
            Steps();
    }

    // The next step of VELMAR_DRIVE_STEPS, once what it needs is there.
    void Steps()
    {
        if (m_nStep < 0)
            return;
        if (m_nStep >= m_Steps.size()) {
            Reached(QStringLiteral("done"));
            return;
        }
        const QString step = m_Steps[m_nStep];
        const QString verb = step.section(QLatin1Char(':'), 0, 0);
        const QString arg = step.section(QLatin1Char(':'), 1);
        QWidget* pMain = VisibleWidget(QStringLiteral("MainWindow"));
        QWidget* pModal = QApplication::activeModalWidget();
        auto* pBox = qobject_cast<QMessageBox*>(pModal);
        if (pBox && !pBox->isVisible())
            pBox = nullptr;
        bool bDone = false;
        if (verb == QLatin1String("window")) {
            bDone = pMain != nullptr;
        } else if (verb == QLatin1String("alert")) {
            if (pBox && pBox->text() != arg) {
                Mark(QStringLiteral("stuck at \"%1\": alert \"%2\"").arg(step, pBox->text()));
                m_nStep = -1;
                return;
            }
            bDone = pBox != nullptr;
        } else if (verb == QLatin1String("press") && pBox) {
            for (QAbstractButton* pButton : pBox->buttons())
                if (pButton->text() == arg) {
                    // The alert may be gone by then (a signal ended its loop).
                    Post([pButton = QPointer<QAbstractButton>(pButton)] {
                        if (pButton)
                            pButton->click();
                    });
                    bDone = true;
                }
        } else if (verb == QLatin1String("key") && pMain && !pModal) {
            // Into the main window, brought to the front first as a user's click would.
            if (!pMain->isActiveWindow()) {
                pMain->activateWindow();
                return;
            }
            const QKeyCombination keys = QKeySequence::fromString(arg)[0];
            Post([pMain = QPointer<QWidget>(pMain), keys] {
                if (pMain)
                    QTest::keyClick(pMain, keys.key(), keys.keyboardModifiers());
            });
            bDone = true;
        } else if (verb == QLatin1String("back")) {
            if (pBox) {
                Mark(QStringLiteral("stuck at \"%1\": alert \"%2\"").arg(step, pBox->text()));
                m_nStep = -1;
                return;
            }
            if (pMain && !pModal) {
                Mark(pMain->isWindowModified() ? QStringLiteral("back modified") : QStringLiteral("back"));
                ++m_nStep;
            }
            return;
        }
        if (bDone) {
            Mark(QStringLiteral("step ") + step);
            ++m_nStep;
        }
    }

    // The window by its menu item; true once it is shown.
    bool OpenWindow(const QString& item, const QString& window)
    {
        if (VisibleWidget(window))
            return true;
        QAction* pAction = MenuAction(item);
        if (pAction && VisibleWidget(QStringLiteral("MainWindow")) && !m_bOpening) {
            m_bOpening = true;
            Post([pAction] { pAction->trigger(); });
        }
        return false;
    }

    // The open panel takes the file, typed into its name field as a user would (selectFile()
    // leaves a focused field as it is); true once it was up.
    bool ChooseFile()
    {
        auto* pDialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (!pDialog)
            return false;
        const QString path = m_FilePath;
        Post([pDialog, path] {
            if (auto* pName = pDialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit")))
                pName->setText(path);
            static_cast<QDialog*>(pDialog)->accept();  // the file dialog's own accept
        });
        return true;
    }

    void AlertUp(const char* pcTitle)
    {
        if (auto* pBox = qobject_cast<QMessageBox*>(QApplication::activeModalWidget()))
            if (pBox->isVisible() && pBox->text() == QLatin1String(pcTitle))
                Reached(QStringLiteral("alert ") + Lineage(pBox));
    }

    void ImportAlert()
    {
        switch (m_nStep) {
        case 0: {
            if (!OpenWindow(QStringLiteral("Monitor Profile..."), QStringLiteral("MonCntlConf")))
                break;
            QWidget* pEditor = VisibleWidget(QStringLiteral("MonCntlConf"));
            for (auto* pButton : pEditor->findChildren<QPushButton*>(QStringLiteral("Import")))
                if (pButton->window() == pEditor) {
                    Post([pButton] { pButton->click(); });
                    m_nStep = 1;
                }
            break;
        }
        case 1:
            if (QWidget* pImport = VisibleWidget(QStringLiteral("ImpProf")))
                if (auto* pButton = pImport->findChild<QPushButton*>(QStringLiteral("OpenProfile"))) {
                    Post([pButton] { pButton->click(); });
                    m_nStep = 2;
                }
            break;
        case 2:
            if (ChooseFile())
                m_nStep = 3;
            break;
        case 3: AlertUp("LoadProfile failed"); break;
        default: break;
        }
    }

    // The routing-preset editor, once its unit is listed, then its context menu or an alert.
    void Presets()
    {
        const bool bMenu = m_Walk == QLatin1String("presets-menu");
        switch (m_nStep) {
        case 0: {
            if (!OpenWindow(QStringLiteral("Routing Presets..."), QStringLiteral("RoutingPresets")))
                break;
            QWidget* pEditor = VisibleWidget(QStringLiteral("RoutingPresets"));
            auto* pUnits = pEditor->findChild<QComboBox*>(QStringLiteral("DeviceSelector"));
            auto* pTable = pEditor->findChild<QAbstractItemView*>(QStringLiteral("PresetList"));
            if (!pUnits || !pTable || pUnits->count() == 0)
                break;
            m_nStep = 1;
            if (!bMenu) {
                QAction* pOpen = MenuAction(QStringLiteral("Open Profile..."));
                Post([pEditor, pOpen] {
                    pEditor->activateWindow();
                    pOpen->trigger();
                });
                break;
            }
            // The menu's loop runs inside the posted call; a menu without entries never opens.
            Post([this, pTable] {
                QWidget* pViewport = pTable->viewport();
                const QPoint pos(4, 4);
                QContextMenuEvent event(QContextMenuEvent::Mouse, pos, pViewport->mapToGlobal(pos));
                QApplication::sendEvent(pViewport, &event);
                if (m_nStep == 1)
                    m_nStep = 0;
            });
            break;
        }
        case 1:
            if (!bMenu) {
                if (ChooseFile())
                    m_nStep = 2;
            } else if (auto* pMenu = qobject_cast<QMenu*>(QApplication::activePopupWidget())) {
                if (pMenu->isVisible())
                    Reached(QStringLiteral("menu ") + Lineage(pMenu));
            }
            break;
        case 2: AlertUp("File Load Error"); break;
        default: break;
        }
    }

    QString m_Walk;
    QString m_LogPath;
    QString m_FilePath;
    QStringList m_Steps;
    QTimer m_Tick;
    int m_nStep = 0;
    bool m_bOpening = false;
};

}  // namespace

class CQuitDriverPlugin : public QGenericPlugin {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID QGenericPluginFactoryInterface_iid FILE "QuitDriver.json")
public:
    QObject* create(const QString& key, const QString&) override
    {
        return key.compare(QLatin1String("velmarquitdriver"), Qt::CaseInsensitive) == 0 ? new CQuitDriver
                                                                                        : nullptr;
    }
};

#include "QuitDriver.moc"
