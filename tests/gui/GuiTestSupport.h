#pragma once
// What the desktop program's tests share: the example files, a settings file of their own, and
// ways to answer the modal dialogs a command opens.

#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QTemporaryDir>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <string>
#include <vector>

#include "app/SettingsStore.h"

inline const std::string kExampleVga = std::string(TQ_SOURCE_DIR) + "/examples/1024x768.cfg";
inline const std::string kExampleRussian = std::string(TQ_SOURCE_DIR) + "/examples/gui_value1.cfg";

// A settings file in a fresh folder, removed with it.
class CTestSettings {
  public:
    CSettingsStore Store() const { return CSettingsStore(Path()); }
    std::string Path() const { return m_folder.filePath(QStringLiteral("SysCfg.ini")).toStdString(); }
    std::string FolderPath(const char* szName) const {
        return m_folder.filePath(QString::fromUtf8(szName)).toStdString();
    }

  private:
    QTemporaryDir m_folder;
};

// Watches for the next dialog to show: onShown sees it as it appears; answer, when given, gets
// it once its own event loop runs (to press its buttons or close it).
class CDialogWatcher : public QObject {
  public:
    explicit CDialogWatcher(std::function<void(QDialog*)> onShown, std::function<void(QDialog*)> answer = {})
        : m_onShown(std::move(onShown)), m_answer(std::move(answer)) {
        qApp->installEventFilter(this);
    }
    ~CDialogWatcher() override { qApp->removeEventFilter(this); }
    bool Seen() const { return m_bSeen; }

    bool eventFilter(QObject* pObject, QEvent* pEvent) override {
        auto* pDialog = qobject_cast<QDialog*>(pObject);
        if (m_bSeen || !pDialog || pEvent->type() != QEvent::Show) return false;
        m_bSeen = true;
        if (m_onShown) m_onShown(pDialog);
        if (m_answer) QTimer::singleShot(0, pDialog, [pDialog, answer = m_answer] { answer(pDialog); });
        return false;
    }

  private:
    std::function<void(QDialog*)> m_onShown;
    std::function<void(QDialog*)> m_answer;
    bool m_bSeen = false;
};

// Answers the modal windows of one command in turn: each step gets the window on top once it
// differs from the one the step before answered, which also covers a dialog that stays on screen
// and is asked again after a message box over it has closed.
class CModalSteps : public QObject {
  public:
    explicit CModalSteps(std::vector<std::function<void(QWidget*)>> lstSteps)
        : m_lstSteps(std::move(lstSteps)) {
        m_timer.setInterval(0);
        QObject::connect(&m_timer, &QTimer::timeout, this, [this] { TakeStep(); });
        m_timer.start();
    }
    std::size_t Taken() const { return m_iTaken; }

  private:
    void TakeStep() {
        QWidget* pTop = QApplication::activeModalWidget();
        if (!pTop || pTop == m_pLast || m_iTaken == m_lstSteps.size()) return;
        m_pLast = pTop;
        m_lstSteps[m_iTaken++](pTop);
    }

    std::vector<std::function<void(QWidget*)>> m_lstSteps;
    std::size_t m_iTaken = 0;
    QWidget* m_pLast = nullptr;
    QTimer m_timer;
};
