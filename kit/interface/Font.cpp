// BFont on QFont. Sizes are pixel sizes (the platform's 72-dpi points); faces map to weight and slant.
#include <Font.h>
#include <String.h>

#include "display/FontEngine.h"

#include <QFontDatabase>
#include <QGuiApplication>
#include <QHash>
#include <QString>
#include <QStringList>

#include <math.h>
#include <stdio.h>
#include <string.h>

#include <map>
#include <memory>
#include <string>
#include <tuple>

namespace {

// Copies at most capacity - 1 bytes and always ends the text with a null, so a 64-byte name field
// holds up to 63 bytes. A NULL source gives an empty name.
void CopyName(char* target, const char* source, size_t capacity)
{
	strncpy(target, source ? source : "", capacity - 1);
	target[capacity - 1] = '\0';
}

const char* const kSansFamily = "Liberation Sans";
const char* const kMonoFamily = "Liberation Mono";
const float kPlainSize = 10.0f;

// Starts from the default constructor, so spacing, encoding, shear and the rest keep their default
// values and only family, face and size differ.
BFont MakeFont(const char* family, uint16 face, float size)
{
	BFont font;
	font.SetFamilyAndFace(family, face);
	font.SetSize(size);
	return font;
}

// The default constructor spells out its own values instead of copying be_plain_font, because it
// already runs here, while the standard fonts are still being built.
const BFont sPlainFont = MakeFont(kSansFamily, B_REGULAR_FACE, kPlainSize);
const BFont sBoldFont = MakeFont(kSansFamily, B_BOLD_FACE, 12.0f);
const BFont sFixedFont = MakeFont(kMonoFamily, B_REGULAR_FACE, 12.0f);

// Faces of the same metrics, for a system that lacks the first choice: the frames stay as designed.
QStringList FamiliesFor(const char* family)
{
	// Qt tries the families in list order, so the requested one stays first. A family other than
	// the two standard ones gets no substitutes from this list.
	QStringList families(QString::fromUtf8(family));
	if (strcmp(family, kSansFamily) == 0)
		families << QStringLiteral("Nimbus Sans") << QStringLiteral("TeX Gyre Heros");
	else if (strcmp(family, kMonoFamily) == 0)
		families << QStringLiteral("Nimbus Mono PS") << QStringLiteral("TeX Gyre Cursor");
	return families;
}

// Finds the word anywhere in the style name, ignoring case, so "SemiBold" counts as bold too.
bool StyleSays(const char* style, const char* word)
{
	return strcasestr(style, word) != NULL;
}

}

// The pointers are valid from the start, but the fonts behind them are filled in during static
// initialisation. Initialisers of globals in other source files can't rely on their contents.
const BFont* be_plain_font = &sPlainFont;
const BFont* be_bold_font = &sBoldFont;
const BFont* be_fixed_font = &sFixedFont;

BFont::BFont()
	: fSize(kPlainSize), fShear(90.0f), fRotation(0.0f), fFalseBoldWidth(0.0f), fSpacing(B_BITMAP_SPACING),
	  fEncoding(B_UNICODE_UTF8), fFace(B_REGULAR_FACE), fFlags(0)
{
	CopyName(fFamily, kSansFamily, sizeof(fFamily));
	CopyName(fStyle, "Regular", sizeof(fStyle));
}

// No initialiser list is needed, since the assignment sets every field. A field added to the class
// must be added to operator= as well, or copies will carry an undefined value.
BFont::BFont(const BFont& font)
{
	*this = font;
}

// Delegates to the default constructor first, so a NULL pointer yields the default font.
BFont::BFont(const BFont* font) : BFont()
{
	if (font)
		*this = *font;
}

BFont::~BFont() {}

BFont& BFont::operator=(const BFont& font)
{
	memcpy(fFamily, font.fFamily, sizeof(fFamily));
	memcpy(fStyle, font.fStyle, sizeof(fStyle));
	fSize = font.fSize;
	fShear = font.fShear;
	fRotation = font.fRotation;
	fFalseBoldWidth = font.fFalseBoldWidth;
	fSpacing = font.fSpacing;
	fEncoding = font.fEncoding;
	fFace = font.fFace;
	fFlags = font.fFlags;
	return *this;
}

bool BFont::operator==(const BFont& font) const
{
	// Sizes are compared exactly: 10.0 and 10.4 are different fonts here, although Metrics()
	// rounds both to 10 pixels and gives them the same metrics.
	return strcmp(fFamily, font.fFamily) == 0 && strcmp(fStyle, font.fStyle) == 0 && fSize == font.fSize
		&& fShear == font.fShear && fRotation == font.fRotation && fSpacing == font.fSpacing
		&& fFace == font.fFace && fFlags == font.fFlags;
}

bool BFont::operator!=(const BFont& font) const
{
	return !(*this == font);
}

// A NULL family or style leaves that part as it is. The face is derived anew from the style's
// words and replaces the old one, so an underscore or strikeout bit set earlier is lost. "Bold
// Italic" gives 0x0020 | 0x0001 = 0x0021, and a name with none of the words gives B_REGULAR_FACE.
// The names aren't checked against the installed fonts, so the result is B_OK in any case.
status_t BFont::SetFamilyAndStyle(const font_family family, const font_style style)
{
	if (family)
		CopyName(fFamily, family, sizeof(fFamily));
	if (style) {
		CopyName(fStyle, style, sizeof(fStyle));
		uint16 face = 0;
		if (StyleSays(style, "bold"))
			face |= B_BOLD_FACE;
		if (StyleSays(style, "italic") || StyleSays(style, "oblique"))
			face |= B_ITALIC_FACE;
		fFace = face != 0 ? face : static_cast<uint16>(B_REGULAR_FACE);
	}
	return B_OK;
}

status_t BFont::SetFamilyAndFace(const font_family family, uint16 face)
{
	if (family)
		CopyName(fFamily, family, sizeof(fFamily));
	SetFace(face);
	return B_OK;
}

void BFont::GetFamilyAndStyle(font_family* family, font_style* style) const
{
	if (family)
		memcpy(*family, fFamily, sizeof(fFamily));
	if (style)
		memcpy(*style, fStyle, sizeof(fStyle));
}

void BFont::SetSize(float size)
{
	// The lower bound also keeps the division by fSize in GetEscapements() away from zero.
	if (size < 1.0f)
		size = 1.0f;
	if (size > 10000.0f)
		size = 10000.0f;
	fSize = size;
}

void BFont::SetShear(float shear) { fShear = shear; }
void BFont::SetRotation(float rotation) { fRotation = rotation; }
void BFont::SetFalseBoldWidth(float width) { fFalseBoldWidth = width; }
void BFont::SetSpacing(uint8 spacing) { fSpacing = spacing; }
void BFont::SetEncoding(uint8 encoding) { fEncoding = encoding; }
void BFont::SetFlags(uint32 flags) { fFlags = flags; }

// Works in the opposite direction to SetFamilyAndStyle(): the style name follows from the face
// bits. Only bold and italic show in the name, so B_UNDERSCORE_FACE alone keeps its bit while the
// style reads "Regular". A face of 0 becomes B_REGULAR_FACE.
void BFont::SetFace(uint16 face)
{
	fFace = face != 0 ? face : static_cast<uint16>(B_REGULAR_FACE);
	bool bold = fFace & B_BOLD_FACE;
	bool italic = fFace & B_ITALIC_FACE;
	const char* style = bold ? (italic ? "Bold Italic" : "Bold") : (italic ? "Italic" : "Regular");
	CopyName(fStyle, style, sizeof(fStyle));
}

float BFont::Size() const { return fSize; }
float BFont::Shear() const { return fShear; }
float BFont::Rotation() const { return fRotation; }
float BFont::FalseBoldWidth() const { return fFalseBoldWidth; }
uint8 BFont::Spacing() const { return fSpacing; }
uint8 BFont::Encoding() const { return fEncoding; }
uint16 BFont::Face() const { return fFace; }
uint32 BFont::Flags() const { return fFlags; }

bool BFont::IsFixed() const
{
	// Judges by the family name or the spacing mode; the glyph widths aren't measured.
	return strcasestr(fFamily, "mono") != NULL || fSpacing == B_FIXED_SPACING;
}

float BFont::StringWidth(const char* string) const
{
	if (string == NULL)
		return 0;
	return StringWidth(string, static_cast<int32>(strlen(string)));
}

float BFont::StringWidth(const char* string, int32 length) const
{
	if (string == NULL || length <= 0)
		return 0;
	const QFontMetricsF* metrics = font_engine::Metrics(*this);
	if (metrics == NULL)
		return 0;
	// The length counts bytes and may exceed the text: strnlen stops at the terminating null, so
	// nothing behind it is measured.
	int32 realLength = static_cast<int32>(strnlen(string, length));
	return static_cast<float>(metrics->horizontalAdvance(QString::fromUtf8(string, realLength)));
}

void BFont::GetStringWidths(const char* stringArray[], const int32 lengthArray[], int32 numStrings,
	float widthArray[]) const
{
	for (int32 i = 0; i < numStrings; i++)
		widthArray[i] = StringWidth(stringArray[i], lengthArray[i]);
}

void BFont::GetHeight(font_height* height) const
{
	if (height == NULL)
		return;
	const QFontMetricsF* metrics = font_engine::Metrics(*this);
	// Without the application object there are no metrics, and the caller gets zeros rather than
	// untouched fields.
	if (metrics == NULL) {
		height->ascent = height->descent = height->leading = 0;
		return;
	}
	height->ascent = static_cast<float>(metrics->ascent());
	height->descent = static_cast<float>(metrics->descent());
	height->leading = static_cast<float>(metrics->leading());
}

// Fills one entry per Unicode character, not per byte or UTF-16 unit; the text must end with a
// null. At size 10, a glyph 6 pixels wide gives 6 / 10 = 0.6.
void BFont::GetEscapements(const char charArray[], int32 numChars, float escapementArray[]) const
{
	const QFontMetricsF* metrics = font_engine::Metrics(*this);
	QString text = QString::fromUtf8(charArray);
	int32 index = 0;
	for (qsizetype i = 0; i < text.size() && index < numChars; i++) {
		// A character outside the basic plane takes two UTF-16 units. The high one measures the
		// pair as a single glyph, so the low one is passed over and doesn't use up an entry.
		if (text.at(i).isLowSurrogate())
			continue;
		QString glyph = text.at(i).isHighSurrogate() && i + 1 < text.size() ? text.mid(i, 2) : text.mid(i, 1);
		float advance = metrics ? static_cast<float>(metrics->horizontalAdvance(glyph)) : 0;
		escapementArray[index++] = advance / fSize;
	}
	// Text shorter than numChars leaves entries over; they are set to zero so that the whole array
	// is defined.
	while (index < numChars)
		escapementArray[index++] = 0;
}

void BFont::GetEdges(const char charArray[], int32 numBytes, edge_info edgeArray[]) const
{
	for (int32 i = 0; i < numBytes; i++)
		edgeArray[i].left = edgeArray[i].right = 0;
}

void BFont::TruncateString(BString* inOut, uint32 mode, float width) const
{
	if (inOut == NULL)
		return;
	const QFontMetricsF* metrics = font_engine::Metrics(*this);
	if (metrics == NULL)
		return;
	// The smart mode is treated like the middle mode, and an unknown mode shortens at the end.
	Qt::TextElideMode elide = Qt::ElideRight;
	if (mode == B_TRUNCATE_BEGINNING)
		elide = Qt::ElideLeft;
	else if (mode == B_TRUNCATE_MIDDLE || mode == B_TRUNCATE_SMART)
		elide = Qt::ElideMiddle;
	QString text = QString::fromUtf8(inOut->String());
	QString result = metrics->elidedText(text, elide, width);
	inOut->SetTo(result.toUtf8().constData());
}

void BFont::GetTruncatedStrings(const char* stringArray[], int32 numStrings, uint32 mode, float width,
	char* resultArray[]) const
{
	for (int32 i = 0; i < numStrings; i++) {
		BString text(stringArray[i]);
		TruncateString(&text, mode, width);
		strcpy(resultArray[i], text.String());
	}
}

void BFont::PrintToStream() const
{
	printf("BFont: %s %s %.1f\n", fFamily, fStyle, fSize);
}

namespace font_engine {

QFont ToQFont(const BFont& font)
{
	font_family family;
	font_style style;
	font.GetFamilyAndStyle(&family, &style);
	QFont qfont;
	qfont.setFamilies(FamiliesFor(family));
	// QFont takes whole pixel sizes: 10.4 becomes 10 and 10.5 becomes 11.
	qfont.setPixelSize(qMax(1, static_cast<int>(lroundf(font.Size()))));
	uint16 face = font.Face();
	qfont.setBold(face & (B_BOLD_FACE | B_HEAVY_FACE));
	qfont.setItalic(face & B_ITALIC_FACE);
	qfont.setUnderline(face & B_UNDERSCORE_FACE);
	qfont.setStrikeOut(face & B_STRIKEOUT_FACE);
	// Comes after setBold() because both set the weight; when a face has the light bit as well as
	// the bold one, light wins.
	if (face & B_LIGHT_FACE)
		qfont.setWeight(QFont::Light);
	if (face & B_CONDENSED_FACE)
		qfont.setStretch(QFont::Condensed);
	if (font.Flags() & B_DISABLE_ANTIALIASING)
		qfont.setStyleStrategy(QFont::NoAntialias);
	// Without kerning no pair of letters moves closer together, so the single advances from
	// GetEscapements() agree with the widths from StringWidth().
	qfont.setKerning(false);
	// Vertical hinting only: glyphs stay crisp on their rows, and advances keep the face's own widths (full
	// hinting rounds every glyph to whole pixels, 2-4 % wider at 10 pixels than the frames were made for),
	// alike at every desktop scale.
	qfont.setHintingPreference(QFont::PreferVerticalHinting);
	return qfont;
}

// Returns metrics owned by a cache of the calling thread, which is why no lock is needed. The
// pointer must not be kept or handed to another thread: a later call on this thread may empty the
// cache. NULL means that there is no application object yet.
const QFontMetricsF* Metrics(const BFont& font)
{
	if (QGuiApplication::instance() == NULL)
		return NULL;
	using Key = std::tuple<std::string, uint16, int, uint32>;
	thread_local std::map<Key, std::unique_ptr<QFontMetricsF>> cache;
	font_family family;
	font.GetFamilyAndStyle(&family, NULL);
	// The key holds the properties that ToQFont() turns into the QFont, with the size rounded in
	// the same way. If ToQFont() comes to use another property, it must join the key, or fonts
	// that differ in it will share metrics.
	Key key(family, font.Face(), static_cast<int>(lroundf(font.Size())), font.Flags());
	auto found = cache.find(key);
	if (found != cache.end())
		return found->second.get();
	// Bounds the cache at 65 entries: the next new font empties it completely before its own
	// metrics go in.
	if (cache.size() > 64)
		cache.clear();
	auto metrics = std::make_unique<QFontMetricsF>(ToQFont(font));
	// Taken before the move, which leaves the local pointer empty; the object itself stays at its
	// address.
	const QFontMetricsF* result = metrics.get();
	cache.emplace(key, std::move(metrics));
	return result;
}

}

int32 count_font_families()
{
	if (QGuiApplication::instance() == NULL)
		return 0;
	return static_cast<int32>(QFontDatabase::families().size());
}

status_t get_font_family(int32 index, font_family* name, uint32* flags)
{
	if (name == NULL || QGuiApplication::instance() == NULL)
		return B_BAD_VALUE;
	QStringList families = QFontDatabase::families();
	// Valid indexes run from 0 to count_font_families() - 1, so a caller can also loop until
	// B_BAD_VALUE.
	if (index < 0 || index >= families.size())
		return B_BAD_VALUE;
	CopyName(*name, families.at(index).toUtf8().constData(), sizeof(font_family));
	if (flags)
		*flags = QFontDatabase::isFixedPitch(families.at(index)) ? 0x1 : 0;
	return B_OK;
}

int32 count_font_styles(font_family name)
{
	if (QGuiApplication::instance() == NULL)
		return 0;
	return static_cast<int32>(QFontDatabase::styles(QString::fromUtf8(name)).size());
}

status_t get_font_style(font_family family, int32 index, font_style* name, uint32* flags)
{
	if (name == NULL || QGuiApplication::instance() == NULL)
		return B_BAD_VALUE;
	QStringList styles = QFontDatabase::styles(QString::fromUtf8(family));
	// A family without known styles has an empty list, so every index is refused.
	if (index < 0 || index >= styles.size())
		return B_BAD_VALUE;
	CopyName(*name, styles.at(index).toUtf8().constData(), sizeof(font_style));
	if (flags)
		*flags = 0;
	return B_OK;
}
