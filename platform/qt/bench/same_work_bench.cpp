// The program of this build against its same-work peer, qt_peer.cpp (bench/same_work.h), on
// X11: BM_SameWork/linux-x11.

#include "bench/same_work.h"

namespace {

const bool registered = [] {
    tolmo::same_work::Register("linux-x11", {{TOLMO_PROGRAM}, "Tolmo", true},
                               {{TOLMO_QT_PEER}, "Peer", false});
    return true;
}();

}  // namespace
