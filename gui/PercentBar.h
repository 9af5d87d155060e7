#pragma once
// A percentage bar drawn by the program itself: the done part blue, the rest white, and the
// position as "n%" centred in green over both.

#include <QWidget>

class CPercentBar : public QWidget {
    Q_OBJECT
  public:
    explicit CPercentBar(QWidget* pParent = nullptr);

    void SetPosition(int iPercent);  // clamped to 0..100
    int GetPosition() const { return m_iPosition; }

    QSize sizeHint() const override;

  protected:
    void paintEvent(QPaintEvent* pEvent) override;

  private:
    int m_iPosition = 0;
};
