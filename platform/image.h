#pragma once

#include <QImage>
#include <QWidget>

#include "bitmap/bitmap.h"

namespace tolmo {

// The picture control: shows its own copy of the last bitmap handed to it at twice its size,
// every pixel repeated 2 x 2, never smoothed.
class TImage : public QWidget {
  public:
    explicit TImage(QWidget* parent = nullptr);

    // Takes a copy of the bitmap and marks the control for repainting.
    void SetPicture(const TBitmap& bitmap);
    // The picture as it is shown: twice the bitmap's width and height.
    const QImage& Picture() const { return picture_; }

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    QImage picture_;
};

}  // namespace tolmo
