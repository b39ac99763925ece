// Kit-private thread calls.
#ifndef _THREAD_PRIVATE_H
#define _THREAD_PRIVATE_H

namespace BPrivate {

// Waits until every thread that has already returned has wholly ended (its thread-local data destroyed).
// The application calls it as it goes, so that no such thread is still ending while the program exits.
void join_finished_threads();

}

#endif
