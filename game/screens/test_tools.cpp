// Developer tools.
#include "game/screens/test_tools.h"

#include "engine/core/log.h"
#include "engine/engine.h"
#include "engine/platform/platform_services.h"
#include "engine/prefs/preference_store.h"
#include "game/core/const.h"
#include "game/screens/picture_source.h"
#include "game/screens/rate_popup.h"
#include "game/shop/wallet.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <system_error>

#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb/stb_image_write.h>

namespace {

// Runs the developer panel's actions and the touch test panel. The picture export captures into
// memory, checks the size, encodes PNG into a string, writes it through a temporary file and then
// counts up; a step that fails leaves through Fail, so the number moves only once the file is in
// place. Inject has to run before the export, the coins or the popup can work. The touch handlers
// all end in SetText, which fills one side's label and blanks the other.
bool Fail(const std::string& why) {
  engine::Log::Get().Error("Test_ExportPNG: " + why);
  return false;
}

// The encoder's output callback: context is the string given by Test_ExportPNG. Appending gives
// the right result whether the data comes in one piece or several.
void AppendBytes(void* context, void* data, int size) {
  auto* out = static_cast<std::string*>(context);
  out->append(static_cast<const char*>(data), static_cast<size_t>(size));
}

// The whole file or nothing: a failed write leaves an older picture of that name as it was.
bool WriteReplacing(const std::string& path, const std::string& bytes, std::string* error) {
  // Next to the target, so that the rename below stays within one folder.
  const std::string temp = path + ".tmp";
  {
    std::ofstream f(temp, std::ios::binary | std::ios::trunc);
    if (!f) {
      *error = "cannot write '" + temp + "'";
      return false;
    }
    f.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // Closing flushes what is still buffered, so a full disk may show only now; hence the second
    // check of the stream after it.
    f.close();
    if (!f) {
      *error = "write failed on '" + temp + "'";
      std::error_code ignored;
      std::filesystem::remove(temp, ignored);
      return false;
    }
  }
  std::error_code ec;
  std::filesystem::rename(temp, path, ec);
  if (ec) {
    *error = "cannot replace '" + path + "' (" + ec.message() + ")";
    // Reusing ec is fine here, as its message is already in *error.
    std::filesystem::remove(temp, ec);
    return false;
  }
  return true;
}

std::string PositionText(glm::vec2 p) {
  char buf[64];
  // For example, 12.34 and 5 give "(12.3, 5.0)"; text too long for the buffer is cut off, not
  // written past its end.
  std::snprintf(buf, sizeof buf, "(%.1f, %.1f)", static_cast<double>(p.x), static_cast<double>(p.y));
  return buf;
}

}  // namespace

void Test::Inject(engine::Container& c) {
  wallet = c.Resolve<Wallet>();
  ratePopup = c.Resolve<RatePopup>();
  pictureSource = c.TryResolve<PictureSource>();
  platform = c.Resolve<engine::PlatformServices>();
}

void Test::Test_OnResetClick() {
  engine().prefs().SetInt(Keys::Level, 1);
  engine().LoadScene(0);
}

void Test::Test_OnAddCoin() {
  if (wallet) wallet->AddMoneyTest();
}

void Test::Test_OnRate() {
  if (ratePopup) ratePopup->Show();
}

bool Test::Test_ExportPNG() {
  if (!mainCamera) return Fail("no camera is set");
  if (!pictureSource) return Fail("this build cannot render a camera into a picture");
  if (!platform) return Fail("no data folder");
  Picture picture;
  std::string error;
  if (!pictureSource->Capture(*mainCamera, picture, &error)) return Fail(error);
  // Four bytes per pixel: 1080 x 1920 expects 8294400. A negative side counts as 0, as the cast
  // would turn it into a huge number. The check matters because the encoder gets a bare pointer
  // and trusts the dimensions.
  const size_t expected = static_cast<size_t>(picture.width > 0 ? picture.width : 0) *
                          static_cast<size_t>(picture.height > 0 ? picture.height : 0) * 4u;
  if (picture.width <= 0 || picture.height <= 0 || picture.rgba.size() != expected)
    return Fail("the captured picture is empty or of the wrong size");
  std::string png;
  if (!stbi_write_png_to_func(AppendBytes, &png, picture.width, picture.height, 4, picture.rgba.data(),
                              picture.width * 4))
    return Fail("PNG encoding failed");
  const std::string path = platform->DataPath() + "/" + std::to_string(FileCounter) + ".png";
  if (!WriteReplacing(path, png, &error)) return Fail(error);
  ++FileCounter;
  engine::Log::Get().Info("path = " + path);
  return true;
}

void TestEventTrigger::OnPointerDownDelegate(const engine::PointerEventData& data) {
  engine::Log::Get().Info("Down " + PositionText(data.position));
  SetText(data.position.x <= maxLeftPosition, "Down");
}

void TestEventTrigger::OnPointerUpDelegate(const engine::PointerEventData& data) {
  engine::Log::Get().Info("Up " + PositionText(data.position));
  SetText(data.position.x <= maxLeftPosition, "UP");
}

void TestEventTrigger::SetText(bool isLeft, const std::string& txt) {
  if (textLeft) textLeft->text(isLeft ? txt : std::string());
  if (textRight) textRight->text(isLeft ? std::string() : txt);
}
