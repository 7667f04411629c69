#pragma once
// Tests run as root in CI, and root reads and writes whatever the permission bits say. For as
// long as this object lives, the calling thread gives up that override (its effective
// capabilities to pass file permission checks), so a file without read permission is unreadable
// for it as for any user. Back as it was afterwards; nothing to do for other users.

#include <linux/capability.h>
#include <sys/syscall.h>
#include <unistd.h>

class NoPermissionOverride {
 public:
  NoPermissionOverride() {
    if (::syscall(SYS_capget, &mHeader, mSaved) != 0) return;
    __user_cap_data_struct lowered[2] = {mSaved[0], mSaved[1]};
    for (const int capability : {CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH}) {
      lowered[capability / 32].effective &= ~(1u << (capability % 32));
    }
    mLowered = ::syscall(SYS_capset, &mHeader, lowered) == 0;
  }
  ~NoPermissionOverride() {
    if (mLowered) ::syscall(SYS_capset, &mHeader, mSaved);
  }
  NoPermissionOverride(const NoPermissionOverride&) = delete;
  NoPermissionOverride& operator=(const NoPermissionOverride&) = delete;

 private:
  __user_cap_header_struct mHeader{_LINUX_CAPABILITY_VERSION_3, 0};
  __user_cap_data_struct mSaved[2] = {};
  bool mLowered = false;
};
