#pragma once
// The help document in a window of the program's own, so that help shows where no browser is
// installed. A link above the document hands the same file to the desktop's browser.

#include <QWidget>

class QLabel;
class QTextBrowser;

class CHelpWindow : public QWidget {
    Q_OBJECT
  public:
    CHelpWindow(const QString& documentPath, QWidget* pParent = nullptr);

    QTextBrowser* Browser() const { return m_pBrowser; }
    QLabel* BrowserLink() const { return m_pLink; }

  signals:
    // "在浏览器中打开" was clicked.
    void OpenInBrowser(const QString& documentPath);

  private:
    QTextBrowser* m_pBrowser = nullptr;
    QLabel* m_pLink = nullptr;
};
