// The app kit's hot paths: a settings-sized message through Flatten/Unflatten, field lookups by name in a
// large message, messages posted through a looper, and synchronous round trips between two threads.
//
// Usage: bench_messages [rounds]   (default 20000). Prints one line per measurement.
#include <Looper.h>
#include <Message.h>
#include <Messenger.h>
#include <OS.h>

#include <stdio.h>
#include <stdlib.h>

#include <atomic>
#include <string>
#include <vector>

namespace {

// Builds 32 fields of mixed types under distinct names, mostly short values with long names, so
// that names make up much of the flattened size.
BMessage SettingsLike()
{
	BMessage settings;
	for (int i = 0; i < 12; i++)
		settings.AddInt32(("ptvTumbnailView::Setting" + std::to_string(i)).c_str(), i);
	for (int i = 0; i < 12; i++)
		settings.AddBool(("ptvWindow::Show" + std::to_string(i)).c_str(), i % 2 == 0);
	for (int i = 0; i < 4; i++)
		settings.AddFloat(("ptvWindow::WindowFrame::" + std::to_string(i)).c_str(), 100.0f * i);
	settings.AddString("ptvWindow::DefaultPlace", "/home/someone/Pictures/holidays/");
	settings.AddString("ptvApplication::prefered_app", "application/x-sum-becasso");
	settings.AddPoint("split:pos", BPoint(250, 250));
	settings.AddInt32("Config:Version", 1);
	return settings;
}

// The receiving end of both thread measurements. Messages are handled on the looper's own thread
// while main reads the count, which is why fHandled is atomic.
class Counter : public BLooper {
public:
	Counter() : BLooper("bench counter") {}
	void MessageReceived(BMessage* message) override
	{
		if (message->what == 'ping')
			message->SendReply('pong');
		else if (message->what == 'work')
			fHandled++;
	}
	std::atomic<int> fHandled{0};
};

}

int main(int argc, char** argv)
{
	int rounds = argc > 1 ? atoi(argv[1]) : 20000;

	BMessage settings = SettingsLike();
	// Sized once and reused, so allocating the buffer is not timed; constructing and destroying
	// read is, in every round.
	std::vector<char> buffer(settings.FlattenedSize());
	bigtime_t start = system_time();
	for (int i = 0; i < rounds; i++) {
		settings.Flatten(buffer.data(), buffer.size());
		BMessage read;
		read.Unflatten(buffer.data(), buffer.size());
	}
	printf("settings message (%d fields, %zu bytes): flatten + unflatten %.2f us\n",
		settings.CountNames(B_ANY_TYPE), buffer.size(), double(system_time() - start) / rounds);

	BMessage large;
	std::vector<std::string> names;
	for (int i = 0; i < 1000; i++) {
		names.push_back("field number " + std::to_string(i));
		large.AddInt32(names.back().c_str(), i);
	}
	start = system_time();
	int64 sum = 0;
	for (int i = 0; i < rounds; i++) {
		int32 value = 0;
		large.FindInt32(names[i % names.size()].c_str(), &value);
		// Printing the sum uses every value found. With 20000 rounds each of the 1000 fields is
		// read 20 times, giving 20 * 499500 = 9990000.
		sum += value;
	}
	printf("FindInt32 by name in a 1000-field message: %.3f us (checksum %lld)\n",
		double(system_time() - start) / rounds, static_cast<long long>(sum));

	// Must be on the heap, because Quit deletes the looper.
	Counter* counter = new Counter;
	counter->Run();
	BMessage work('work');
	work.AddInt32("value", 1);
	start = system_time();
	for (int i = 0; i < rounds; i++)
		counter->PostMessage(&work);
	// The time runs until the last message has been handled, not just posted. Polling can add
	// about one sleep to the total, spread over all rounds.
	while (counter->fHandled < rounds)
		snooze(50);
	printf("PostMessage to dispatch, %d messages: %.2f us each\n", rounds, double(system_time() - start) / rounds);

	BMessenger messenger(counter);
	BMessage ping('ping');
	BMessage reply;
	start = system_time();
	// The added 1 keeps the divisor above zero for fewer than four rounds; 20000 gives 5001.
	int syncRounds = rounds / 4 + 1;
	// Passing a reply makes each call block until the looper's 'pong' arrives, so one round
	// crosses threads twice.
	for (int i = 0; i < syncRounds; i++)
		messenger.SendMessage(&ping, &reply);
	printf("synchronous SendMessage round trip: %.2f us\n", double(system_time() - start) / syncRounds);

	// Quit requires the lock, and neither counter nor messenger may be used after it.
	counter->Lock();
	counter->Quit();
	return 0;
}
