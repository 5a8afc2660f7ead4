#include "image.h"

#include <QPainter>
#include <cstring>

namespace tolmo {

TImage::TImage(QWidget* parent) : QWidget(parent) {
    setFocusPolicy(Qt::NoFocus);
    setAttribute(Qt::WA_OpaquePaintEvent, false);
}

void TImage::SetPicture(const TBitmap& bitmap) {
    const int width = bitmap.KeptWidth();
    const int height = bitmap.KeptHeight();
    QImage picture(width, height, QImage::Format_BGR888);
    for (int y = 0; y < height; ++y) {
        std::memcpy(picture.scanLine(y), bitmap.ScanLine(y), static_cast<std::size_t>(width) * 3);
    }
    picture_ = std::move(picture);
    update();
}

void TImage::paintEvent(QPaintEvent*) {
    if (picture_.isNull()) return;  // the window's colour shows through until the first frame
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    painter.drawImage(rect(), picture_);
}

}  // namespace tolmo
