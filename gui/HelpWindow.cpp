/*
 * Shows a local document in a text browser with a link above it. The window opens no outside
 * browser for that link itself: it emits OpenInBrowser with the path and leaves the rest to
 * whoever is connected.
 */
#include "gui/HelpWindow.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QTextBrowser>
#include <QUrl>
#include <QVBoxLayout>

#include "gui/GuiText.h"

CHelpWindow::CHelpWindow(const QString& documentPath, QWidget* pParent) : QWidget(pParent, Qt::Window) {
    setWindowTitle(Ui("Tolvaquist 帮助"));
    // The target "browser" is a mere placeholder that makes the text clickable; the handler
    // ignores it and sends the captured path.
    m_pLink = new QLabel(QStringLiteral("<a href=\"browser\">%1</a>").arg(Ui("在浏览器中打开")), this);
    m_pLink->setTextFormat(Qt::RichText);
    m_pLink->setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
    connect(m_pLink, &QLabel::linkActivated, this,
            [this, documentPath] { emit OpenInBrowser(documentPath); });

    m_pBrowser = new QTextBrowser(this);
    m_pBrowser->setOpenExternalLinks(true);  // the document's own anchors stay inside
    m_pBrowser->setSource(QUrl::fromLocalFile(documentPath));

    auto* pTop = new QHBoxLayout;
    pTop->addStretch();
    pTop->addWidget(m_pLink);
    auto* pLayout = new QVBoxLayout(this);
    pLayout->addLayout(pTop);
    pLayout->addWidget(m_pBrowser, 1);
    resize(820, 600);
}
