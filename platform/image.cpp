#include "platform/image.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QPaintEvent>
#include <QPainter>
#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>

namespace tolmo {
namespace {

// The 32-bit pixel for the 24-bit one at `bgr` (blue, green, red). On little-endian machines
// those three bytes read as one word are already 0x00RRGGBB: four are read where the row has
// a fourth, and the spare one is dropped.
QRgb Rgb32(const std::uint8_t* bgr, bool fourthByteInRow) {
    if constexpr (std::endian::native == std::endian::little) {
        if (fourthByteInRow) {
            std::uint32_t word = 0;
            std::memcpy(&word, bgr, sizeof word);
            return 0xFF000000u | (word & 0x00FFFFFFu);
        }
    }
    return qRgb(bgr[2], bgr[1], bgr[0]);
}

// Screen readers see the picture as a picture.
QAccessibleInterface* AccessibleImage(const QString&, QObject* object) {
    if (auto* image = dynamic_cast<TImage*>(object)) {
        return new QAccessibleWidget(image, QAccessible::Graphic);
    }
    return nullptr;
}

// The bytes [first, end) of a row that take in every difference between `row` and `kept`;
// `bytes` long, and known to differ somewhere.
struct TSpan {
    std::size_t first = 0;
    std::size_t end = 0;
};
TSpan Differing(const std::uint8_t* row, const std::uint8_t* kept, std::size_t bytes) {
    auto word = [](const std::uint8_t* p) {
        std::uint64_t value = 0;
        std::memcpy(&value, p, sizeof value);
        return value;
    };
    TSpan span{0, bytes};
    while (span.first + 8 <= span.end && word(row + span.first) == word(kept + span.first)) {
        span.first += 8;
    }
    while (row[span.first] == kept[span.first]) ++span.first;
    while (span.end >= span.first + 8 && word(row + span.end - 8) == word(kept + span.end - 8)) {
        span.end -= 8;
    }
    while (row[span.end - 1] == kept[span.end - 1]) --span.end;
    return span;
}

}  // namespace

TImage::TImage(QWidget* parent) : QWidget(parent) {
    static const bool accessibleImageInstalled = [] {
        QAccessible::installFactory(AccessibleImage);
        return true;
    }();
    (void)accessibleImageInstalled;
    setFocusPolicy(Qt::NoFocus);
    // Every paint covers the whole control, so nothing beneath it needs painting first.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void TImage::SetPicture(const TBitmap& bitmap) {
    const int width = bitmap.KeptWidth();
    const int height = bitmap.KeptHeight();
    const auto rowBytes = static_cast<std::size_t>(width) * 3;
    auto keptRow = [&](int y) { return &bgr_[rowBytes * static_cast<std::size_t>(y)]; };
    if (width != width_ || height != height_) {
        width_ = width;
        height_ = height;
        bgr_.resize(rowBytes * static_cast<std::size_t>(height));
        for (int y = 0; y < height; ++y) std::memcpy(keptRow(y), bitmap.ScanLine(y), rowBytes);
        update();
        return;
    }
    // Only what differs from the picture shown is repainted: away from the light spot a frame
    // is as dark as the one before, and about a third of the pixels change from one to the next.
    QRect changed;
    for (int y = 0; y < height; ++y) {
        const std::uint8_t* row = bitmap.ScanLine(y);
        std::uint8_t* kept = keptRow(y);
        if (std::memcmp(row, kept, rowBytes) == 0) continue;
        const TSpan span = Differing(row, kept, rowBytes);
        std::memcpy(kept + span.first, row + span.first, span.end - span.first);
        const auto first = static_cast<int>(span.first / 3);
        const auto end = static_cast<int>((span.end + 2) / 3);
        changed |= QRect(2 * first, 2 * y, 2 * (end - first), 2);
    }
    if (!changed.isEmpty()) update(changed);
}

QImage TImage::Picture() const {
    if (!HasPicture()) return {};
    QImage picture(2 * width_, 2 * height_, QImage::Format_RGB32);
    DrawInto(picture, QPoint(0, 0), picture.rect(), 2);
    return picture;
}

void TImage::DrawInto(QImage& target, QPoint at, const QRect& area, int scale) const {
    const auto rowBytes = static_cast<std::size_t>(width_) * 3;
    const auto stride = static_cast<std::size_t>(target.bytesPerLine());
    const auto rowBytesShown = static_cast<std::size_t>(area.width()) * sizeof(QRgb);
    uchar* const bits = target.bits();
    auto targetRow = [&](int y) {
        return reinterpret_cast<QRgb*>(bits + stride * static_cast<std::size_t>(at.y() + y)) +
               at.x();
    };
    const int firstColumn = area.left() / scale;
    const int endColumn = area.right() / scale + 1;
    for (int y = area.top() / scale; y <= area.bottom() / scale; ++y) {
        // The first of the pixel's rows is written from the copy, the others repeat it.
        const int top = std::max(y * scale, area.top());
        const int bottom = std::min(y * scale + scale - 1, area.bottom());
        QRgb* out = targetRow(top);
        const std::uint8_t* in = &bgr_[rowBytes * static_cast<std::size_t>(y) +
                                       3 * static_cast<std::size_t>(firstColumn)];
        for (int x = firstColumn; x < endColumn; ++x, in += 3) {
            const QRgb pixel = Rgb32(in, x + 1 < width_);
            const int left = std::max(x * scale, area.left());
            const int right = std::min(x * scale + scale - 1, area.right());
            for (int column = left; column <= right; ++column) out[column] = pixel;
        }
        for (int row = top + 1; row <= bottom; ++row) {
            std::memcpy(targetRow(row) + area.left(), out + area.left(), rowBytesShown);
        }
    }
}

void TImage::paintEvent(QPaintEvent* event) {
    if (DrawStraightIntoDevice(event->region())) return;
    QPainter painter(this);
    if (!HasPicture()) {  // the window's colour until the first frame
        painter.fillRect(rect(), palette().window());
        return;
    }
    // A control of any other size still gets the whole picture, its pixels repeated, never
    // smoothed. The image it is drawn from is kept, so that painting this way allocates
    // nothing per frame either.
    if (painted_.size() != QSize(2 * width_, 2 * height_)) {
        painted_ = QImage(2 * width_, 2 * height_, QImage::Format_RGB32);
    }
    DrawInto(painted_, QPoint(0, 0), painted_.rect(), 2);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    painter.drawImage(rect(), painted_);
}

// A frame on screen is written without a painter, straight into the image the control's
// painting goes to (the window's backing store), when the control has the size it was laid
// out at and that image holds opaque 32-bit pixels, a whole number of them to a pixel of the
// control: setting a painter up costs more than writing the pixels. Anything else, such as
// a grab into a pixmap or a fractional scale, is painted by the painter.
bool TImage::DrawStraightIntoDevice(const QRegion& region) {
    const QRect shown(0, 0, 2 * width_, 2 * height_);
    if (!HasPicture() || size() != shown.size() || sharedPainter() != nullptr) return false;
    QPoint offset;
    QPaintDevice* device = redirected(&offset);
    if (device == nullptr || device->devType() != QInternal::Image) return false;
    auto& target = *static_cast<QImage*>(device);
    const QImage::Format format = target.format();
    if (format != QImage::Format_RGB32 && format != QImage::Format_ARGB32 &&
        format != QImage::Format_ARGB32_Premultiplied) {
        return false;
    }
    const qreal ratio = target.devicePixelRatio();
    const int scale = qRound(ratio);
    if (scale < 1 || ratio != scale) return false;
    // The painting is redirected with the offset that takes the control's corner to the
    // image's origin.
    const QPoint at = -offset * scale;
    auto inPixels = [scale](const QRect& logical) {
        return QRect(logical.topLeft() * scale, logical.size() * scale);
    };
    if (!target.rect().contains(inPixels(shown).translated(at))) return false;
    const QRegion visible = region.intersected(shown);
    for (const QRect& area : visible) DrawInto(target, at, inPixels(area), 2 * scale);
    return true;
}

}  // namespace tolmo
