// Add-ons on dlopen. Image ids are small positive numbers of the kit's own, mapped to dlopen handles.
#include <image.h>

#include <dlfcn.h>

#include <map>
#include <mutex>

namespace {

std::mutex sImagesLock;
std::map<image_id, void*> sImages;
image_id sNextImage = 1;

}

image_id load_add_on(const char* path)
{
	if (path == nullptr)
		return B_BAD_VALUE;
	// RTLD_LOCAL: two add-ons may export the same names (every plug-in exports ReturnPlugin).
	void* handle = dlopen(path, RTLD_NOW | RTLD_LOCAL);
	if (handle == nullptr)
		return B_NOT_AN_EXECUTABLE;
	std::lock_guard<std::mutex> guard(sImagesLock);
	image_id id = sNextImage++;
	sImages[id] = handle;
	return id;
}

status_t unload_add_on(image_id image)
{
	void* handle;
	{
		std::lock_guard<std::mutex> guard(sImagesLock);
		auto found = sImages.find(image);
		if (found == sImages.end())
			return B_BAD_IMAGE_ID;
		handle = found->second;
		sImages.erase(found);
	}
	return dlclose(handle) == 0 ? B_OK : B_ERROR;
}

status_t get_image_symbol(image_id image, const char* name, int32, void** symbolLocation)
{
	if (name == nullptr || symbolLocation == nullptr)
		return B_BAD_VALUE;
	void* handle;
	{
		std::lock_guard<std::mutex> guard(sImagesLock);
		auto found = sImages.find(image);
		if (found == sImages.end())
			return B_BAD_IMAGE_ID;
		handle = found->second;
	}
	dlerror();
	void* symbol = dlsym(handle, name);
	if (symbol == nullptr)
		return B_MISSING_SYMBOL;
	*symbolLocation = symbol;
	return B_OK;
}
