#pragma once
// The About box: the program icon, its name and version, and "确定".

#include <QDialog>

class CAboutDialog : public QDialog {
    Q_OBJECT
  public:
    explicit CAboutDialog(QWidget* pParent = nullptr);
};
