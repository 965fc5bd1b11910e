#pragma once

#include <glib-object.h>

#include "base/handle.hpp"

// Owners for what GLib, GTK and WebKit hand out, as Handle does for SQLite:
// each releases its one reference (or the thing itself) when it goes, so
// no release is written by hand.
namespace corvantis::host {

// One reference to a GObject. Adopts a reference the caller already owns
// (the result of a *_new function that is not floating, or of g_object_ref).
template <class T>
using GObjectPtr = Handle<T*, g_object_unref>;

// Takes a reference of its own to object, which stays with its owner too.
template <class T>
GObjectPtr<T> share(T* object) {
  return GObjectPtr<T>(static_cast<T*>(g_object_ref(object)));
}

using GErrorPtr = Handle<GError*, g_error_free>;
using GCharPtr = Handle<gchar*, g_free>;
using GBytesPtr = Handle<GBytes*, g_bytes_unref>;

}  // namespace corvantis::host
