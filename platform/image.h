#pragma once

#include <QImage>
#include <QWidget>
#include <cstdint>
#include <vector>

#include "bitmap/bitmap.h"

namespace tolmo {

// The picture control: shows its own copy of the last bitmap handed to it at twice its size,
// every pixel repeated 2 x 2, never smoothed.
class TImage : public QWidget {
  public:
    explicit TImage(QWidget* parent = nullptr);

    // Takes a copy of the bitmap and marks the part of the control that changed for
    // repainting.
    void SetPicture(const TBitmap& bitmap);
    bool HasPicture() const { return width_ > 0 && height_ > 0; }
    // The picture as it is shown: twice the bitmap's width and height; null before the first.
    QImage Picture() const;

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    // Writes `area` of the shown picture into `target`, whose pixels are opaque 32-bit ones,
    // with the picture's top-left corner at `at` and every shown pixel `scale` pixels wide.
    void DrawInto(QImage& target, QPoint at, const QRect& area, int scale) const;
    bool DrawStraightIntoDevice(const QRegion& region);

    int width_ = 0;
    int height_ = 0;
    std::vector<std::uint8_t> bgr_;  // the copy: rows of 3-byte pixels, blue, green, red
    QImage painted_;                 // what a painter draws from, where one is needed
};

}  // namespace tolmo
