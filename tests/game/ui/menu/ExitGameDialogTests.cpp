/*
 * Checks the exit dialog on its own in a bare menu scene: its texts per language, which language
 * it picks, how it opens and what its buttons do. The text tests call the view's static functions
 * and need no scene. The others go through Boot, then TryShow, then a Tick before they look at the
 * screen or press a button.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "engine/core/Application.h"
#include "engine/core/GameObject.h"
#include "engine/core/Resources.h"
#include "engine/core/SceneManager.h"
#include "engine/device/Device.h"
#include "engine/input/DeviceProfile.h"
#include "engine/prefs/PreferenceStore.h"
#include "engine/ui/Button.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/ScreenView.h"
#include "game/ui/input/InputDeviceTracker.h"
#include "game/ui/input/InputInstall.h"
#include "game/ui/menu/ExitGameDialog.h"
#include "tarn_test/AppFixture.h"

namespace tarn {
namespace {

using engine::DeviceProfileData;
using engine::SystemLanguage;
using ::testing::HasSubstr;
using Texts = ExitGameDialogView::Texts;

class ExitGameDialogTest : public test::AppFixture {
 protected:
  // A menu scene with its event system on `profile`, the dialog's template registered.
  void Boot(DeviceProfileData profile) {
    Restart();
    engine::DeviceProfile::Set(std::move(profile));
    // The scene's builder supplies the event system, which has to exist for a button to be
    // selected when the dialog opens.
    engine::SceneManager::RegisterScene(0, "Menu", [] {
      engine::GameObject::Create("EventSystem")->AddComponent<engine::ui::EventSystem>();
    });
    InstallInputHooks(app());
    // Without this registration TryShow returns false and logs an error, as the last test shows.
    ExitGameDialog::RegisterTemplate();
    app().Start(0);
    Tick();
  }
  static int Dialogs() { return static_cast<int>(engine::FindObjectsOfType<ExitGameDialogView>().size()); }
  // Returns null when no button has that name. The buttons are looked up anew for each press,
  // since every dialog shown brings its own.
  static engine::ui::Button* Button(const char* name) {
    for (engine::ui::Button* b : engine::FindObjectsOfType<engine::ui::Button>())
      if (b->gameObject()->name() == name) return b;
    return nullptr;
  }
};

TEST_F(ExitGameDialogTest, EachLanguageIndexHasItsRowAndEveryOtherIndexTheEnglishOne) {
  // The position in this list is the stored "Language" number, so the order matters: 5 is German
  // and 13 Ukrainian.
  const std::vector<Texts> rows{
      {"Выйти из игры?", "Да", "Нет"},
      {"Exit the game?", "Yes", "No"},
      {"الخروج من اللعبة؟", "نعم", "لا"},
      {"Het spel verlaten?", "Ja", "Nee"},
      {"Quitter le jeu ?", "Oui", "Non"},
      {"Spiel beenden?", "Ja", "Nein"},
      {"Uscire dal gioco?", "Sì", "No"},
      {"ゲームを終了しますか？", "はい", "いいえ"},
      {"게임을 종료하시겠습니까?", "예", "아니요"},
      {"Wyjść z gry?", "Tak", "Nie"},
      {"Sair do jogo?", "Sim", "Não"},
      {"¿Salir del juego?", "Sí", "No"},
      {"Oyundan çıkılsın mı?", "Evet", "Hayır"},
      {"Вийти з гри?", "Так", "Ні"},
  };
  // A language added to the view without a row here stops the test before the rows are compared.
  ASSERT_EQ(rows.size(), static_cast<std::size_t>(ExitGameDialogView::LanguageCount));
  for (std::size_t i = 0; i < rows.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(ExitGameDialogView::TextsFor(static_cast<int>(i)), rows[i]);
  }
  // 14 is the first index past the end and -1 the first below the start; both get row 1, as does
  // -100 further out.
  for (int outside : {14, 15, -1, -100}) {
    SCOPED_TRACE(outside);
    EXPECT_EQ(ExitGameDialogView::TextsFor(outside), rows[1]);
  }
}

TEST_F(ExitGameDialogTest, TheStoredLanguageWinsOverTheDevicesOne) {
  struct Case {
    const char* name;
    // Empty means the key is absent, which is the one case where the device's language decides.
    std::optional<int> stored;
    SystemLanguage system;
    const char* title;
  };
  // A stored index without a row still wins: 14 on a German device gives English, not German. A
  // device language without a row, such as Chinese, also ends at English.
  const Case cases[] = {
      {"stored German", 5, SystemLanguage::Russian, "Spiel beenden?"},
      {"stored 14", 14, SystemLanguage::German, "Exit the game?"},
      {"stored -1", -1, SystemLanguage::German, "Exit the game?"},
      {"stored Russian", 0, SystemLanguage::English, "Выйти из игры?"},
      {"a German device", std::nullopt, SystemLanguage::German, "Spiel beenden?"},
      {"a Chinese device", std::nullopt, SystemLanguage::Chinese, "Exit the game?"},
      {"a Ukrainian device", std::nullopt, SystemLanguage::Ukrainian, "Вийти з гри?"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Clears the number left by the case before, which would otherwise hide the device's language
    // in the cases that store nothing.
    engine::PlayerPrefs::DeleteAll();
    if (c.stored) engine::PlayerPrefs::SetInt("Language", *c.stored);
    engine::SystemInfo::Data().systemLanguage = c.system;
    EXPECT_EQ(ExitGameDialogView::GetTexts().Title, c.title);
  }
}

TEST_F(ExitGameDialogTest, ShownTwiceItIsOneDialogWithNoSelectedOnlyForPadPlayers) {
  struct Case {
    const char* name;
    DeviceProfileData profile;
    bool noSelected;
  };
  // The keyboard profile expects the same preselected No as the pad; only touch starts with
  // nothing selected.
  const Case cases[] = {
      {"touch", DeviceProfileData::Phone(), false},
      {"gamepad", DeviceProfileData::AndroidTv(), true},
      {"keyboard", DeviceProfileData::PlayGamesPc(), true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Boot(c.profile);
    engine::PlayerPrefs::SetInt("Language", 5);
    EXPECT_FALSE(ExitGameDialog::IsOpen());
    EXPECT_TRUE(ExitGameDialog::TryShow());
    // The second call also returns true although it adds no dialog: the result says that a dialog
    // is up, not that this call created it.
    EXPECT_TRUE(ExitGameDialog::TryShow());
    Tick();
    EXPECT_TRUE(ExitGameDialog::IsOpen());
    EXPECT_EQ(Dialogs(), 1);
    const std::string screen = engine::ui::ScreenView::Render();
    EXPECT_THAT(screen, HasSubstr("[Label] Spiel beenden?\n"));
    EXPECT_THAT(screen, HasSubstr("[Button] Ja (interactable) <YesBtn>\n"));
    EXPECT_THAT(screen, HasSubstr("[Button] Nein (interactable) <NoBtn>\n"));
    const engine::ui::EventSystem* events = engine::ui::EventSystem::current();
    ASSERT_NE(events, nullptr);
    const engine::GameObject* selected = events->currentSelectedGameObject();
    EXPECT_EQ(selected != nullptr ? selected->name() : "(none)", c.noSelected ? "NoBtn" : "(none)");
  }
}

TEST_F(ExitGameDialogTest, NoAndCloseCloseItAndYesQuitsTheGame) {
  for (const char* button : {"NoBtn", "CloseBtn"}) {
    SCOPED_TRACE(button);
    Boot(DeviceProfileData::Phone());
    ASSERT_TRUE(ExitGameDialog::TryShow());
    Tick();
    ASSERT_NE(Button(button), nullptr);
    Button(button)->Press();
    // IsOpen turns false within the press, while the object itself is only counted as gone after
    // the Tick below.
    EXPECT_FALSE(ExitGameDialog::IsOpen()) << "closed at once, gone at the frame's end";
    Tick();
    EXPECT_EQ(Dialogs(), 0);
    EXPECT_FALSE(app().quitRequested());
    // Closed and asked again within one frame: one dialog after it.
    ASSERT_TRUE(ExitGameDialog::TryShow());
    Tick();
    Button(button)->Press();
    // The closed dialog's object may still be there at this point and must not be taken for an
    // open one. After the Tick one dialog is left, and it has to be the new one, since IsOpen is
    // true.
    EXPECT_TRUE(ExitGameDialog::TryShow());
    Tick();
    EXPECT_EQ(Dialogs(), 1);
    EXPECT_TRUE(ExitGameDialog::IsOpen());
  }

  Boot(DeviceProfileData::Phone());
  ASSERT_TRUE(ExitGameDialog::TryShow());
  Tick();
  Button("YesBtn")->Press();
  Tick();
  EXPECT_FALSE(ExitGameDialog::IsOpen());
  // The application's own quit, which saves the preference store, once the frame is over.
  EXPECT_TRUE(app().quitRequested());
}

TEST_F(ExitGameDialogTest, WithoutItsTemplateBackDoesNothingButReportIt) {
  // Boot is skipped on purpose, as it would register the template; an empty scene is enough here.
  engine::SceneManager::RegisterScene(0, "Menu", [] {});
  app().Start(0);
  EXPECT_FALSE(ExitGameDialog::TryShow());
  EXPECT_FALSE(ExitGameDialog::IsOpen());
  // Comparing the whole list also proves that the failed call reports once and that nothing else
  // was logged as an error.
  EXPECT_EQ(log().Errors(),
            std::vector<std::string>{"[ExitGameDialog] Resources/[ExitGameDialog] prefab is missing."});
}

}  // namespace
}  // namespace tarn
