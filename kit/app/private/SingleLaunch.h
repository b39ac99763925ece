// Kit-private: the rendezvous of a single-launch application. The first start of a signature listens on a
// socket of its user's runtime folder; a later start hands its command line to it and leaves, as on the
// platform, where the roster forwards a second launch to the running team.
#ifndef _KIT_SINGLE_LAUNCH_H
#define _KIT_SINGLE_LAUNCH_H

#include <functional>
#include <memory>
#include <string>
#include <vector>

class SingleLaunchListener;

// Called on the listener's thread with another start's arguments (argv[0] first) and its working folder.
typedef std::function<void(const std::vector<std::string>& arguments, const std::string& cwd)> launch_handler;

// Either hands arguments to a running instance of signature (returns null and sets *handedOver), or
// becomes that instance and returns its listener (null too when no rendezvous could be set up: the
// program then simply runs on its own). A socket left by a program that died is taken over.
std::unique_ptr<SingleLaunchListener> claim_single_launch(const char* signature,
	const std::vector<std::string>& arguments, const std::string& cwd, launch_handler handler, bool* handedOver);

class SingleLaunchListener {
public:
	~SingleLaunchListener();

private:
	friend std::unique_ptr<SingleLaunchListener> claim_single_launch(const char*,
		const std::vector<std::string>&, const std::string&, launch_handler, bool*);
	struct Data;
	explicit SingleLaunchListener(std::unique_ptr<Data> data);
	std::unique_ptr<Data> fData;
};

#endif
