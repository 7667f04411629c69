#include "platform/framework/LGrowZone.h"

#include <cstdlib>

namespace {

// Read by the new handler, which may run on any thread that allocates.
std::atomic<LGrowZone*> sGrowZone{nullptr};

}  // namespace

LGrowZone::LGrowZone(Size reserveSize)
    : mReserve(reserveSize > 0 ? std::malloc(std::size_t(reserveSize)) : nullptr),
      mReserveSize(reserveSize),
      mPrevious(sGrowZone.load()),
      mPreviousGrowZone(::GetGrowZone()),
      mPreviousNewHandler(std::get_new_handler()) {
  sGrowZone.store(this);
  ::SetGrowZone(&GrowZoneProc);
  std::set_new_handler(&NewHandler);
}

LGrowZone::~LGrowZone() {
  std::set_new_handler(mPreviousNewHandler);
  ::SetGrowZone(mPreviousGrowZone);
  sGrowZone.store(mPrevious);
  std::free(mReserve.exchange(nullptr));
}

LGrowZone* LGrowZone::GetGrowZone() { return sGrowZone.load(); }

Size LGrowZone::GrowZone(Size) {
  // Only one caller can take the block, however many threads run out at once.
  void* reserve = mReserve.exchange(nullptr);
  if (!reserve) return 0;
  std::free(reserve);
  return mReserveSize;
}

bool LGrowZone::MemoryIsLow() const { return mReserve.load() == nullptr; }

Size LGrowZone::GrowZoneProc(Size bytesNeeded) {
  LGrowZone* zone = sGrowZone.load();
  return zone ? zone->GrowZone(bytesNeeded) : 0;
}

void LGrowZone::NewHandler() {
  // Returning makes `new` try again; throwing ends it.
  if (GrowZoneProc(0) == 0) throw std::bad_alloc();
}
