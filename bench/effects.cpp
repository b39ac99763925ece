// Viewer and effect timings on a real 5120 x 2880 photo: the full decode the viewer does (GetBitmap) against
// djpeg's full decode of the same file, and each dialog-less effect. Run by hand:
//   bench_effects [photo.jpg] [rounds]
#include <Bitmap.h>
#include <OS.h>
#include <TranslationUtils.h>
#include <image.h>

#include <ptvPlugin.h>

#include <stdio.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

double Best(const std::vector<double>& runs)
{
	return *std::min_element(runs.begin(), runs.end());
}

double RunDjpeg(const char* photo)
{
	bigtime_t start = system_time();
	pid_t child = fork();
	if (child == 0) {
		execlp("djpeg", "djpeg", "-outfile", "/dev/null", photo, (char*)NULL);
		_exit(127);
	}
	int status = 0;
	waitpid(child, &status, 0);
	if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
		return -1;
	return (system_time() - start) / 1000.0;
}

ptvPlugin* LoadEffect(const std::string& folder, const char* file)
{
	image_id image = load_add_on((folder + "/" + file).c_str());
	void* symbol = NULL;
	if (image < 0 || get_image_symbol(image, "ReturnPlugin", B_SYMBOL_TYPE_TEXT, &symbol) != B_OK)
		return NULL;
	return reinterpret_cast<ptvReturnPluginFunc>(symbol)(1);
}

}

int main(int argc, char** argv)
{
	const char* photo = argc > 1 ? argv[1] : "/usr/share/wallpapers/Flow/contents/images/5120x2880.jpg";
	int rounds = argc > 2 ? atoi(argv[2]) : 5;
	char self[4096];
	ssize_t length = readlink("/proc/self/exe", self, sizeof(self) - 1);
	self[length > 0 ? length : 0] = '\0';
	std::string plugins = std::string(self).substr(0, std::string(self).rfind('/')) + "/plugins";

	std::vector<double> djpeg, decode;
	BBitmap* bitmap = NULL;
	for (int i = 0; i < rounds; i++) {
		djpeg.push_back(RunDjpeg(photo));
		delete bitmap;
		bigtime_t start = system_time();
		bitmap = BTranslationUtils::GetBitmap(photo);
		decode.push_back((system_time() - start) / 1000.0);
	}
	if (bitmap == NULL) {
		fprintf(stderr, "cannot decode %s\n", photo);
		return 1;
	}
	printf("image %s: %dx%d\n", photo, bitmap->Bounds().IntegerWidth() + 1, bitmap->Bounds().IntegerHeight() + 1);
	printf("djpeg full decode     %8.1f ms\n", Best(djpeg));
	printf("viewer decode         %8.1f ms   ratio %.2f (goal <= 1.5)\n", Best(decode), Best(decode) / Best(djpeg));

	for (const char* file : {"negative.effect", "blur.effect"}) {
		ptvPlugin* plugin = LoadEffect(plugins, file);
		if (plugin == NULL) {
			printf("%-20s  not found in %s\n", file, plugins.c_str());
			continue;
		}
		std::vector<double> runs;
		for (int i = 0; i < rounds; i++) {
			BBitmap* out = NULL;
			bigtime_t start = system_time();
			plugin->ProcessImage(bitmap, &out);
			runs.push_back((system_time() - start) / 1000.0);
			delete out;
		}
		printf("%-20s  %8.1f ms   (goal < 100 ms)\n", plugin->PluginName(), Best(runs));
		delete plugin;
	}
	delete bitmap;
	return 0;
}
