// A plain Qt program doing what Tolmo does while it animates, for the benchmarks to hold
// Tolmo's cost against: a window with a START button beside a 256 x 256 picture, which shows a
// new 128 x 128 frame after every pause that peer.relief gives, shaded by the peers' plain
// kernel and stretched twice by QPainter. It animates as soon as it is shown.
//   tolmo_qt_peer [--precomputed]   in a folder that holds peer.relief
// With --precomputed it shades 200 frames before it shows the window and then shows those
// over and over: the least a Qt program can do to show the animation, a floor.

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QPushButton>
#include <QTimer>
#include <QWidget>
#include <cstdio>
#include <cstring>
#include <vector>

#include "bench/peer_kernel.h"

namespace {

QImage FirstFrame(const peer::TRelief& relief) {
    QImage frame(peer::kSide, peer::kSide, QImage::Format_RGB32);
    for (int y = 0; y < peer::kSide; ++y) {
        for (int x = 0; x < peer::kSide; ++x) {
            const std::uint8_t* rgb = &relief.frame[(y * peer::kSide + x) * 3];
            frame.setPixel(x, y, qRgb(rgb[0], rgb[1], rgb[2]));
        }
    }
    return frame;
}

void ShadeInto(QImage& frame, const peer::TRelief& relief, const peer::TLight& light) {
    peer::Shade(relief, light, [&frame](int x, int y, std::uint8_t grey) {
        reinterpret_cast<QRgb*>(frame.scanLine(y))[x] = qRgb(grey, grey, grey);
    });
}

class TPeerPicture : public QWidget {
  public:
    using QWidget::QWidget;
    void Show(const QImage* frame) {
        frame_ = frame;
        update();
    }

  protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        if (frame_ != nullptr) painter.drawImage(rect(), *frame_);
    }

  private:
    const QImage* frame_ = nullptr;
};

}  // namespace

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    peer::TRelief relief;
    if (!peer::ReadRelief("peer.relief", relief)) {
        std::fprintf(stderr, "tolmo_qt_peer: no peer.relief here\n");
        return 1;
    }
    const bool precomputed = argc > 1 && std::strcmp(argv[1], "--precomputed") == 0;

    QWidget window;
    window.setWindowTitle("Peer");
    window.setFixedSize(341, 258);
    TPeerPicture picture(&window);
    picture.setGeometry(0, 0, 256, 256);
    picture.setAttribute(Qt::WA_OpaquePaintEvent);
    QPushButton start("START", &window);
    start.setGeometry(262, 8, 75, 25);
    start.setFocus();

    peer::TLight light;
    QImage frame = FirstFrame(relief);
    std::vector<QImage> frames;
    if (precomputed) {
        for (int i = 0; i < 200; ++i, light.Move()) {
            ShadeInto(frame, relief, light);
            frames.push_back(frame.copy());
        }
    }
    std::size_t next = 0;
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, [&] {
        if (precomputed) {
            picture.Show(&frames[next++ % frames.size()]);
        } else {
            ShadeInto(frame, relief, light);
            light.Move();
            picture.Show(&frame);
        }
    });
    timer.start(static_cast<int>(relief.pauseMs));
    window.show();
    return QApplication::exec();
}
