#include <QPaintEvent>
#include <QPainter>
#include <cmath>
#include <cstring>

#include "platform/qt/native.h"

namespace tolmo {
namespace {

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

TImageNative::TImageNative(QWidget* parent) : QWidget(parent) {
    setFocusPolicy(Qt::NoFocus);
    // Every paint covers the whole of what it repaints, so nothing beneath needs painting.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAccessibleName(QStringLiteral("Lit relief"));
    setAccessibleDescription(
        QStringLiteral("The texture's relief, lit by a light spot that travels over it"));
}

void TImageNative::SetPicture(const TBitmap& bitmap) {
    const int width = bitmap.KeptWidth();
    const int height = bitmap.KeptHeight();
    const auto rowBytes = static_cast<std::size_t>(width) * 3;
    auto keptRow = [&](int y) { return &bgr_[rowBytes * static_cast<std::size_t>(y)]; };
    // Pixels first..end - 1 of row y, from the kept copy into the picture as it is shown.
    auto show = [&](int y, int first, int end) {
        auto* top = reinterpret_cast<QRgb*>(shown_.scanLine(2 * y));
        const std::uint8_t* in = keptRow(y) + 3 * static_cast<std::size_t>(first);
        for (int x = first; x < end; ++x, in += 3) {
            top[2 * x] = top[2 * x + 1] = QtColour(ReadBgr(in));
        }
        std::memcpy(shown_.scanLine(2 * y + 1) + 2 * sizeof(QRgb) * static_cast<std::size_t>(first),
                    top + 2 * first, 2 * sizeof(QRgb) * static_cast<std::size_t>(end - first));
    };
    if (width != width_ || height != height_) {
        width_ = width;
        height_ = height;
        bgr_.resize(rowBytes * static_cast<std::size_t>(height));
        shown_ = width > 0 && height > 0 ? QImage(2 * width, 2 * height, QImage::Format_RGB32)
                                         : QImage();
        for (int y = 0; y < height; ++y) {
            std::memcpy(keptRow(y), bitmap.ScanLine(y), rowBytes);
            if (!shown_.isNull()) show(y, 0, width);
        }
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
        show(y, first, end);
        changed |= QRect(2 * first, 2 * y, 2 * (end - first), 2);
    }
    if (changed.isEmpty()) return;
    // Where the screen's pixels are not whole multiples of ours, the edges of a changed part
    // fall between them and would be rounded one way when painted and another when shown.
    const qreal ratio = devicePixelRatio();
    const bool whole = size() == shown_.size() && ratio == std::floor(ratio);
    whole ? update(changed) : update();
}

void TImageNative::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    if (!HasPicture()) {  // the window's colour until the first picture
        painter.fillRect(rect(), palette().window());
        return;
    }
    // Stretched over the control, every pixel repeated, never smoothed; the painter keeps to
    // the region being repainted.
    painter.drawImage(rect(), shown_);
}

TImage::TImage(TForm& owner) : native_(std::make_unique<TImageNative>(&owner.Native())) {}
TImage::~TImage() = default;

void TImage::SetBounds(TBounds bounds) { Place(*native_, bounds); }
TBounds TImage::Bounds() const { return BoundsOf(*native_); }
void TImage::SetPicture(const TBitmap& bitmap) { native_->SetPicture(bitmap); }
bool TImage::HasPicture() const { return native_->HasPicture(); }

}  // namespace tolmo
