#pragma once
// A sunken swatch that shows the colour of one settings key, read from the settings file each
// time it paints; a band of that colour across its middle, light grey around it.

#include <QFrame>

#include "app/SettingsStore.h"

class CColourSwatch : public QFrame {
    Q_OBJECT
  public:
    CColourSwatch(const CSettingsStore& settings, ESetting setting, QWidget* pParent = nullptr);

    QColor ShownColour() const;
    QSize sizeHint() const override;

  protected:
    void paintEvent(QPaintEvent* pEvent) override;

  private:
    const CSettingsStore& m_settings;
    ESetting m_setting;
};
