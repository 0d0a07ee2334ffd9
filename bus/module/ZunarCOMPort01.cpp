// The shared library's own translation unit: everything else, the entry points included, comes
// from bus_core.
