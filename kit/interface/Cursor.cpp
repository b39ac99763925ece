// BCursor: one of the system's standard cursor shapes.
#include <Cursor.h>

// Wraps a cursor ID as a copyable value, compared by that ID, and offers two shared cursors.
BCursor::BCursor(BCursorID id) : fID(id) {}
BCursor::BCursor(const BCursor& other) : fID(other.fID) {}
BCursor::~BCursor() {}

BCursor& BCursor::operator=(const BCursor& other)
{
	fID = other.fID;
	return *this;
}

bool BCursor::operator==(const BCursor& other) const
{
	return fID == other.fID;
}

static const BCursor sDefaultCursor(B_CURSOR_ID_SYSTEM_DEFAULT);
static const BCursor sIBeamCursor(B_CURSOR_ID_I_BEAM);
// These point to static objects, so callers must not delete them.
const BCursor* B_CURSOR_SYSTEM_DEFAULT = &sDefaultCursor;
const BCursor* B_CURSOR_I_BEAM = &sIBeamCursor;
