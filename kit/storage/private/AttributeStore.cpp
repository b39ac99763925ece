/*
 * Keeps attribute values in a SQLite database, keyed by file system id, inode and attribute name.
 * IdentityForDescriptor builds the node part of the key, with the birth time added to recognise an
 * inode number that was reused. The public calls on attributes take the lock in Data, open the
 * database or find it open, and run a prepared statement. Lookups through Find also require the
 * caller's token to equal the stored one. Calls that read or change existing rows do not create a
 * database; only Write does.
 */
#include "AttributeStore.h"

#include <errno.h>
#include <fcntl.h>
#include <pwd.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <sqlite3.h>

#include <mutex>
#include <unordered_map>

namespace BPrivate::Storage {

namespace {

// Run at each opening of the database, hence IF NOT EXISTS. The UNIQUE key is what ON CONFLICT in
// the upsert relies on, and its index serves the lookups.
const char* kSchema =
	"CREATE TABLE IF NOT EXISTS attributes ("
	" filesystem INTEGER NOT NULL,"
	" inode INTEGER NOT NULL,"
	" name TEXT NOT NULL,"
	" birth INTEGER NOT NULL,"
	" token INTEGER NOT NULL,"
	" type INTEGER NOT NULL,"
	" value BLOB NOT NULL,"
	" UNIQUE (filesystem, inode, name));"
	"PRAGMA user_version = 1;";

// Values are bounded so that a runaway caller cannot fill the user's disk through one attribute.
const size_t kMaxValueLength = 64 * 1024 * 1024;

// A relative HOME is ignored, since the database would then depend on the working directory. The
// password entry comes next, and /tmp is the last resort.
std::string Home()
{
	const char* home = getenv("HOME");
	if (home != nullptr && home[0] == '/')
		return home;
	struct passwd* entry = getpwuid(getuid());
	return entry != nullptr && entry->pw_dir != nullptr ? entry->pw_dir : "/tmp";
}

bool MakeFolders(const std::string& path)
{
	// For /home/u/data this makes /home, /home/u and then the whole path: on the last pass slash
	// is npos, and substr returns everything. Starting at 1 skips the leading slash, which would
	// give an empty name.
	for (size_t slash = path.find('/', 1); ; slash = path.find('/', slash + 1)) {
		std::string part = path.substr(0, slash);
		if (mkdir(part.c_str(), 0700) != 0 && errno != EEXIST)
			return false;
		if (slash == std::string::npos)
			return true;
	}
}

// f_fsid survives reboots where st_dev may not (removable drives, btrfs subvolumes); st_dev stands in where a
// file system reports no id.
uint64 FileSystemId(int fd, dev_t device)
{
	static std::mutex lock;
	static std::unordered_map<dev_t, uint64> cache;
	{
		// The lock is not held during fstatfs. Two threads may both work out the id of a new
		// device, and the later one simply stores it again.
		std::lock_guard<std::mutex> guard(lock);
		auto found = cache.find(device);
		if (found != cache.end())
			return found->second;
	}
	struct statfs info;
	uint64 id = 0;
	if (fstatfs(fd, &info) == 0) {
		int words[2];
		memcpy(words, &info.f_fsid, sizeof(words));
		// The uint32 casts prevent sign extension: words 1 and -1 give 0x00000001FFFFFFFF, where a
		// plain conversion would fill the upper half with ones.
		id = (static_cast<uint64>(static_cast<uint32>(words[0])) << 32) | static_cast<uint32>(words[1]);
	}
	// Also reached when fstatfs failed. Device 0x801 becomes 0x8000000000000801; the set top bit
	// keeps the id from being 0.
	if (id == 0)
		id = static_cast<uint64>(device) | (1ull << 63);
	std::lock_guard<std::mutex> guard(lock);
	cache[device] = id;
	return id;
}

} // namespace

status_t IdentityForDescriptor(int fd, NodeIdentity* identity)
{
	struct statx stx;
	// The empty path with AT_EMPTY_PATH asks about the descriptor itself, which also works for one
	// opened with O_PATH.
	if (statx(fd, "", AT_EMPTY_PATH, STATX_INO | STATX_BTIME, &stx) != 0)
		return status_for_errno(errno);
	identity->fileSystem = FileSystemId(fd, makedev(stx.stx_dev_major, stx.stx_dev_minor));
	identity->inode = stx.stx_ino;
	// Nanoseconds since the epoch: 1700000000 s and 5 ns give 1700000000000000005. A 0 stands for
	// an unknown birth time, and the comparisons below then accept the row.
	identity->birth = (stx.stx_mask & STATX_BTIME) != 0
		? static_cast<int64>(stx.stx_btime.tv_sec) * 1000000000 + stx.stx_btime.tv_nsec
		: 0;
	return B_OK;
}

// The connection, its statements and the path they belong to. The methods expect the caller to
// hold lock; the database is opened with SQLITE_OPEN_NOMUTEX, so SQLite does no locking of its own
// between threads.
struct AttributeStore::Data {
	std::mutex lock;
	sqlite3* db = nullptr;
	std::string openPath;
	sqlite3_stmt* select = nullptr;
	sqlite3_stmt* info = nullptr;
	sqlite3_stmt* upsert = nullptr;
	sqlite3_stmt* remove = nullptr;
	sqlite3_stmt* setToken = nullptr;
	sqlite3_stmt* names = nullptr;

	void Close()
	{
		// Statements go first, because sqlite3_close refuses a connection that still has some.
		// Finalizing a null statement does nothing, so this also cleans up after an Open that
		// failed halfway.
		for (sqlite3_stmt** statement : {&select, &info, &upsert, &remove, &setToken, &names}) {
			sqlite3_finalize(*statement);
			*statement = nullptr;
		}
		if (db != nullptr)
			sqlite3_close(db);
		db = nullptr;
		openPath.clear();
	}

	// Opens the database of the current environment; a read does not create it.
	bool Open(bool create)
	{
		std::string path = DatabasePath();
		// The path is worked out on each call, so a change of XDG_DATA_HOME or HOME closes the old
		// database and opens the new one.
		if (db != nullptr && path == openPath)
			return true;
		Close();
		if (!create && access(path.c_str(), F_OK) != 0)
			return false;
		if (!MakeFolders(path.substr(0, path.rfind('/'))))
			return false;
		// SQLite gives its -wal and -shm files the database's own mode: made private before SQLite sees it, all
		// three are private from the start (the store holds other files' thumbnails).
		int made = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
		// O_NOFOLLOW makes this fail when the database's name is a symbolic link.
		if (made < 0)
			return false;
		// The mode given to open counts only when the file is created, and the umask applies to
		// it; this sets it on an older file too.
		fchmod(made, 0600);
		close(made);
		int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX;
		if (sqlite3_open_v2(path.c_str(), &db, flags, nullptr) != SQLITE_OK) {
			Close();
			return false;
		}
		// Waits up to 5000 ms for a lock held by another connection instead of failing at once.
		sqlite3_busy_timeout(db, 5000);
		// Values are read with plain reads into a small page cache: a mapped database stays resident in the
		// process once a grid has read it (tens of megabytes for a large folder), for little speed gained.
		sqlite3_exec(db, "PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL; PRAGMA mmap_size=0;"
			" PRAGMA cache_size=-2048;", nullptr, nullptr, nullptr);
		// The schema must run before the statements are prepared, since preparing fails on a
		// missing table. One failure closes everything, so a non-null db between calls means that
		// all six statements are ready.
		if (sqlite3_exec(db, kSchema, nullptr, nullptr, nullptr) != SQLITE_OK
			|| !Prepare("SELECT birth, token, type, value FROM attributes"
						" WHERE filesystem = ?1 AND inode = ?2 AND name = ?3", &select)
			// length() of a blob comes from the record header: a size query never reads the value.
			|| !Prepare("SELECT birth, token, type, length(value) FROM attributes"
						" WHERE filesystem = ?1 AND inode = ?2 AND name = ?3", &info)
			|| !Prepare("INSERT INTO attributes (filesystem, inode, name, birth, token, type, value)"
						" VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7)"
						" ON CONFLICT (filesystem, inode, name) DO UPDATE SET"
						" birth = excluded.birth, token = excluded.token, type = excluded.type,"
						" value = excluded.value", &upsert)
			|| !Prepare("DELETE FROM attributes WHERE filesystem = ?1 AND inode = ?2 AND name = ?3", &remove)
			|| !Prepare("UPDATE attributes SET token = ?4 WHERE filesystem = ?1 AND inode = ?2 AND name = ?3",
				   &setToken)
			|| !Prepare("SELECT name, birth FROM attributes WHERE filesystem = ?1 AND inode = ?2 AND token = 0",
				   &names)) {
			Close();
			return false;
		}
		// Files of a store made before the mode was set at creation.
		for (const char* suffix : {"-wal", "-shm"})
			chmod((path + suffix).c_str(), 0600);
		openPath = path;
		return true;
	}

	bool Prepare(const char* sql, sqlite3_stmt** statement)
	{
		return sqlite3_prepare_v3(db, sql, -1, SQLITE_PREPARE_PERSISTENT, statement, nullptr) == SQLITE_OK;
	}

	static void BindKey(sqlite3_stmt* statement, const NodeIdentity& node, const char* name)
	{
		// SQLite integers are signed. The cast keeps the 64 bits, so an id with the top bit set is
		// stored as a negative number and still matches itself.
		sqlite3_bind_int64(statement, 1, static_cast<sqlite3_int64>(node.fileSystem));
		sqlite3_bind_int64(statement, 2, static_cast<sqlite3_int64>(node.inode));
		// SQLITE_STATIC means that SQLite keeps the pointer without copying, so name must stay
		// valid until the bindings are cleared.
		sqlite3_bind_text(statement, 3, name, -1, SQLITE_STATIC);
	}

	// For statements whose rows are of no interest. The result is kept before the reset, and a
	// full disk is reported apart from other errors.
	status_t Step(sqlite3_stmt* statement)
	{
		int result = sqlite3_step(statement);
		sqlite3_reset(statement);
		sqlite3_clear_bindings(statement);
		if (result == SQLITE_DONE || result == SQLITE_ROW)
			return B_OK;
		return result == SQLITE_FULL ? static_cast<status_t>(B_DEVICE_FULL) : static_cast<status_t>(B_IO_ERROR);
	}

	// Steps the select for (node, name); on B_OK the row is current and the caller must reset the statement.
	// A row left behind by an earlier file with the same inode is removed on the way.
	status_t Find(sqlite3_stmt* statement, const NodeIdentity& node, const char* name, uint64 token)
	{
		BindKey(statement, node, name);
		int result = sqlite3_step(statement);
		if (result != SQLITE_ROW) {
			Reset(statement);
			return result == SQLITE_DONE ? static_cast<status_t>(B_ENTRY_NOT_FOUND) : static_cast<status_t>(B_IO_ERROR);
		}
		int64 birth = sqlite3_column_int64(statement, 0);
		uint64 rowToken = static_cast<uint64>(sqlite3_column_int64(statement, 1));
		// Both times must be known to prove a different file: 100 against 200 deletes the row,
		// while 0 on either side lets it pass.
		if (birth != 0 && node.birth != 0 && birth != node.birth) {
			Reset(statement);
			BindKey(remove, node, name);
			Step(remove);
			return B_ENTRY_NOT_FOUND;
		}
		// A row with another token is reported as missing but left in place.
		if (rowToken != token) {
			Reset(statement);
			return B_ENTRY_NOT_FOUND;
		}
		return B_OK;
	}

	static void Reset(sqlite3_stmt* statement)
	{
		sqlite3_reset(statement);
		sqlite3_clear_bindings(statement);
	}
};

AttributeStore::AttributeStore() : fData(new Data) {}

AttributeStore& AttributeStore::Default()
{
	static AttributeStore* store = new AttributeStore;  // never destroyed: other threads may run at exit
	return *store;
}

std::string AttributeStore::DatabasePath()
{
	// A relative XDG_DATA_HOME is ignored, in line with the XDG base directory rules.
	const char* data = getenv("XDG_DATA_HOME");
	std::string folder = data != nullptr && data[0] == '/' ? std::string(data) : Home() + "/.local/share";
	return folder + "/Pictavo/attributes.db";
}

// Copies the part of the value from offset on and returns its length; size receives the full
// length. For a 10-byte value, offset 8 and length 5 copy 2 bytes and set size to 10. A negative
// offset, or one at or past the end, copies nothing but still gives type and size.
ssize_t AttributeStore::Read(const NodeIdentity& node, const char* name, uint64 token, off_t offset,
	void* buffer, size_t length, type_code* type, off_t* size)
{
	std::lock_guard<std::mutex> guard(fData->lock);
	if (!fData->Open(false))
		return B_ENTRY_NOT_FOUND;
	status_t status = fData->Find(fData->select, node, name, token);
	if (status != B_OK)
		return status;
	// The pointer belongs to the statement and is good only until it is reset, so the copy below
	// must come before the Reset.
	const void* value = sqlite3_column_blob(fData->select, 3);
	size_t valueLength = static_cast<size_t>(sqlite3_column_bytes(fData->select, 3));
	if (type != nullptr)
		*type = static_cast<type_code>(sqlite3_column_int64(fData->select, 2));
	if (size != nullptr)
		*size = static_cast<off_t>(valueLength);
	size_t copied = 0;
	if (offset >= 0 && static_cast<size_t>(offset) < valueLength) {
		copied = valueLength - static_cast<size_t>(offset);
		if (copied > length)
			copied = length;
		memcpy(buffer, static_cast<const char*>(value) + offset, copied);
	}
	Data::Reset(fData->select);
	return static_cast<ssize_t>(copied);
}

status_t AttributeStore::Info(const NodeIdentity& node, const char* name, uint64 token, type_code* type,
	off_t* size)
{
	std::lock_guard<std::mutex> guard(fData->lock);
	if (!fData->Open(false))
		return B_ENTRY_NOT_FOUND;
	status_t status = fData->Find(fData->info, node, name, token);
	if (status != B_OK)
		return status;
	*type = static_cast<type_code>(sqlite3_column_int64(fData->info, 2));
	*size = sqlite3_column_int64(fData->info, 3);
	Data::Reset(fData->info);
	return B_OK;
}

status_t AttributeStore::Write(const NodeIdentity& node, const char* name, uint64 token, type_code type,
	const void* data, size_t length)
{
	// The limit also keeps the length within the int that sqlite3_bind_blob is given.
	if (length > kMaxValueLength)
		return B_BAD_VALUE;
	std::lock_guard<std::mutex> guard(fData->lock);
	if (!fData->Open(true))
		return B_IO_ERROR;
	sqlite3_stmt* upsert = fData->upsert;
	Data::BindKey(upsert, node, name);
	// The upsert replaces the birth time as well, so a row left by an earlier file with this inode
	// becomes the new file's row.
	sqlite3_bind_int64(upsert, 4, node.birth);
	sqlite3_bind_int64(upsert, 5, static_cast<sqlite3_int64>(token));
	sqlite3_bind_int64(upsert, 6, type);
	// A null data pointer would bind NULL, which the value column rejects. A non-null pointer with
	// length 0 stores an empty blob.
	sqlite3_bind_blob(upsert, 7, length > 0 ? data : "", static_cast<int>(length), SQLITE_STATIC);
	return fData->Step(upsert);
}

// Changes the token and leaves type and value alone. Step cannot tell whether a row matched, so
// B_OK comes back even when there was none.
status_t AttributeStore::SetToken(const NodeIdentity& node, const char* name, uint64 token)
{
	std::lock_guard<std::mutex> guard(fData->lock);
	if (!fData->Open(false))
		return B_ENTRY_NOT_FOUND;
	Data::BindKey(fData->setToken, node, name);
	sqlite3_bind_int64(fData->setToken, 4, static_cast<sqlite3_int64>(token));
	return fData->Step(fData->setToken);
}

status_t AttributeStore::Remove(const NodeIdentity& node, const char* name)
{
	std::lock_guard<std::mutex> guard(fData->lock);
	if (!fData->Open(false))
		return B_ENTRY_NOT_FOUND;
	Data::BindKey(fData->remove, node, name);
	status_t status = fData->Step(fData->remove);
	if (status != B_OK)
		return status;
	// A DELETE that matches nothing still succeeds, so the row count decides. It belongs to the
	// connection's last change and must be read while the lock is held.
	return sqlite3_changes(fData->db) > 0 ? static_cast<status_t>(B_OK) : static_cast<status_t>(B_ENTRY_NOT_FOUND);
}

// Appends the names of the node's rows whose token is 0, without clearing the list first. With no
// database there is nothing to add, and that counts as success.
status_t AttributeStore::StublessNames(const NodeIdentity& node, std::vector<std::string>* names)
{
	std::lock_guard<std::mutex> guard(fData->lock);
	if (!fData->Open(false))
		return B_OK;
	sqlite3_stmt* statement = fData->names;
	sqlite3_bind_int64(statement, 1, static_cast<sqlite3_int64>(node.fileSystem));
	sqlite3_bind_int64(statement, 2, static_cast<sqlite3_int64>(node.inode));
	while (sqlite3_step(statement) == SQLITE_ROW) {
		int64 birth = sqlite3_column_int64(statement, 1);
		// Rows of an earlier file with the same inode are only skipped here; Find is what deletes
		// them.
		if (birth != 0 && node.birth != 0 && birth != node.birth)
			continue;
		// The string copies the text at once, because the next step invalidates SQLite's pointer.
		names->push_back(reinterpret_cast<const char*>(sqlite3_column_text(statement, 0)));
	}
	Data::Reset(statement);
	return B_OK;
}

// Asks only whether a row exists for the key. Token and birth time are not compared, so this can
// be true where Info reports B_ENTRY_NOT_FOUND.
bool AttributeStore::Contains(const NodeIdentity& node, const char* name)
{
	std::lock_guard<std::mutex> guard(fData->lock);
	if (!fData->Open(false))
		return false;
	Data::BindKey(fData->info, node, name);
	bool found = sqlite3_step(fData->info) == SQLITE_ROW;
	Data::Reset(fData->info);
	return found;
}

} // namespace BPrivate::Storage
