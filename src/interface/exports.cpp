// Names the executable exports for programs that look it up as a library.
// All eight are one body that returns at once; nothing in the engine calls them.
extern "C" {

__attribute__((used, visibility("default"))) void gdbm_entry_point() noexcept {}

#define TARVO_EXPORT_ALIAS(name) \
    __attribute__((used, visibility("default"), alias("gdbm_entry_point"))) void name() noexcept;

TARVO_EXPORT_ALIAS(gdbm_close)
TARVO_EXPORT_ALIAS(gdbm_delete)
TARVO_EXPORT_ALIAS(gdbm_fetch)
TARVO_EXPORT_ALIAS(gdbm_firstkey)
TARVO_EXPORT_ALIAS(gdbm_nextkey)
TARVO_EXPORT_ALIAS(gdbm_open)
TARVO_EXPORT_ALIAS(gdbm_reorganize)
TARVO_EXPORT_ALIAS(gdbm_store)

}  // extern "C"
