// The full-screen backdrops of places and facilities: a place's own picture,
// a facility's picture with its vertical name plate in the lower left
// corner, and the banner laid over a dimmed copy of the screen.
#pragma once

#include <cstdint>

class CSurface;
class CTextPrinterBase;

constexpr uint32_t FACILITY_PICTURE_BASE = 0x10015000;
constexpr uint32_t FACILITY_BANNER_BASE = 0x10015033;
constexpr uint32_t FACILITY_PLATE_BASE = 0x10011028;
constexpr uint32_t FACILITY_STRIP_BASE = 0x10011022;
constexpr uint32_t FACILITY_PLATE_NONE_LABEL = 0x10011047;

// The facility's label ("城", "米鋪", ...) in Big5; empty for ids above 38.
const char* GetFacilityLabel(uint32_t facility);

// The picture of facility kind `kind` for the place and person.
uint32_t GetFacilityPictureId(uint32_t kind, int place, int person);
// The name plate of a facility kind shown with a picture (0 for none) and
// the kind whose label goes on it.
uint32_t GetFacilityPlateId(uint32_t kind, uint32_t picture, uint32_t* labelKind);
uint32_t GetCastlePicture(int person);
uint32_t GetOwnHomePicture();

void DrawPlaceImage(CSurface* surface, int place);
void DrawPlaceImageAlt(CSurface* surface, int place);
void DrawFacilityPicture(CSurface* surface, uint32_t kind, int place, int person, uint8_t dim);
void DrawCentredImage(CSurface* surface, uint32_t kind, uint32_t picture, uint8_t dim);
void DrawPlaceImageWithFacility(CSurface* surface, uint32_t kind, int place, int person);
void DrawFacilityPlate(CSurface* surface, uint32_t kind, uint32_t picture);
void DrawVerticalLabel(const char* text, int count, int x, int y, CTextPrinterBase& printer);
void CopyScreenPage(CSurface* surface, int page, uint8_t dim);
void ShowBannerOverlay(uint32_t n);
void HideBannerOverlay();

// A status picture of the kind for the object into the surface: the
// facility kinds draw their facility's backdrop for the place and person.
void DrawStatusIcon(CSurface* surface, uint32_t kind, int argument, int object, uint8_t fill);
