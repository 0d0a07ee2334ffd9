// The registry's file store: the persistent roots in memory, kept in step with the file.
#pragma once

#include "registry_tree.h"

#include <winapi/winapi.h>

#include <mutex>

namespace winapi_detail {

// Guards everything of the registry.
extern std::recursive_mutex g_mutex;
// The roots as last read or written.
extern Key* const g_roots;
// Set by a change that alters the tree, so that its end writes the file.
extern bool g_dirty;

// Before a read: loads the file on first use and whenever it has changed since.
void ensureLoaded();

// A change: the outermost one takes the lock and reads the file again; its end writes the file
// once if anything changed.
LONG beginChange();
LONG endChange();

// One change made by one call (inside a batch it joins the batch).
class Change {
public:
    Change() : error_(beginChange()) {}
    ~Change() {
        if (!ended_) endChange();
    }
    Change(const Change&) = delete;
    Change& operator=(const Change&) = delete;
    LONG error() const { return error_; }
    // Ends the change: `result` when the call failed, else the outcome of writing.
    LONG finish(LONG result) {
        ended_ = true;
        LONG err = endChange();
        return result ? result : err;
    }

private:
    LONG error_;
    bool ended_ = false;
};

}  // namespace winapi_detail
