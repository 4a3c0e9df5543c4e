/*
 * Asks the player to confirm leaving the game, in the player's language. RegisterTemplate supplies
 * the builder under TemplatePath, so it has to run before TryShow, which copies the template and
 * keeps a reference to the copy's view as the open dialog. On that copy, Awake connects the
 * buttons and sets the texts, and Start picks the initially selected button. Closing destroys the
 * copy, and the next TryShow makes a new one.
 */
#include "game/ui/menu/ExitGameDialog.h"

#include <array>
#include <string>

#include "engine/core/Application.h"
#include "engine/core/Debug.h"
#include "engine/core/GameObject.h"
#include "engine/core/Resources.h"
#include "engine/prefs/PreferenceStore.h"
#include "engine/ui/Button.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "game/ui/UiBuilder.h"
#include "game/ui/input/InputDeviceTracker.h"
#include "game/ui/settings/SettingsController.h"

namespace tarn {

namespace {

using engine::ui::RectTransform;
using Texts = ExitGameDialogView::Texts;

// Above the menu and its pop-ups, below the loading screen.
constexpr int kDialogCanvasOrder = 95;
constexpr glm::vec2 kAnswerSize{260.0F, 100.0F};

// Nothing clears this reference on closing. It comes up empty once the view is destroyed, and that
// is what makes IsOpen false again.
struct DialogState {
  engine::Ref<ExitGameDialogView> instance;
};

DialogState& Dialog() { return engine::Statics<DialogState>(); }

// A row's place in the table must equal its language's value in SettingsController::Languages,
// because FromSystem casts that value to the index. Raising LanguageCount without adding a row
// still compiles, but leaves null texts at the end.
struct Row {
  const char* title;
  const char* yes;
  const char* no;
};

// By the settings' language index.
constexpr std::array<Row, ExitGameDialogView::LanguageCount> kRows = {{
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
}};
// Index of the English row, also used for any index outside the table.
constexpr int kEnglish = 1;

// Expects a button that exists and carries its label on itself or on a child.
engine::ui::TextLabel* LabelOf(engine::ui::Button* button) {
  return button->gameObject()->GetComponentInChildren<engine::ui::TextLabel>();
}

// Title on top, Yes left, No right, close in the top right corner.
engine::GameObject* BuildDialog() {
  // Only builds objects and stores references. The click handlers are added in Awake, so each
  // copy's handlers are bound to that copy.
  engine::GameObject* root = engine::ui::CreateUIObject("ExitGameDialog");
  UiBuilder::AddCanvas(root, kDialogCanvasOrder);
  RectTransform* rect = root->GetComponent<RectTransform>();
  // The shade takes the taps meant for the menu behind.
  UiBuilder::Stretched(rect, "Shade")
      ->gameObject()
      ->AddComponent<engine::ui::Image>()
      ->SetColor({0.0F, 0.0F, 0.0F, 0.6F});
  // Created after the shade, so it is drawn over it and its buttons receive their taps first.
  RectTransform* window = UiBuilder::Child(rect, "Window", UiBuilder::Center, {0.0F, 0.0F}, {800.0F, 420.0F});
  window->gameObject()->AddComponent<engine::ui::Image>()->SetColor({0.12F, 0.12F, 0.16F, 1.0F});

  auto* view = root->AddComponent<ExitGameDialogView>();
  // English only fills the labels while building; ApplyTexts replaces it on the copy. The close
  // button's X is not among the view's labels and stays the same in every language.
  const Texts& english = ExitGameDialogView::TextsFor(kEnglish);
  view->_title =
      UiBuilder::AddLabel(window, "Title", english.Title, {}, {0.0F, 80.0F}, {700.0F, 100.0F}, 44.0F);
  engine::ui::Button* yes = UiBuilder::AddButton(window, "YesBtn", english.Yes, {}, UiBuilder::Center,
                                                 {-170.0F, -100.0F}, kAnswerSize);
  engine::ui::Button* no = UiBuilder::AddButton(window, "NoBtn", english.No, {}, UiBuilder::Center,
                                                {170.0F, -100.0F}, kAnswerSize);
  engine::ui::Button* close = UiBuilder::AddButton(window, "CloseBtn", "X", {}, UiBuilder::TopRight,
                                                   {-45.0F, -45.0F}, {70.0F, 70.0F});
  view->_yesButton = yes;
  view->_noButton = no;
  view->_closeButton = close;
  view->_yesLabel = LabelOf(yes);
  view->_noLabel = LabelOf(no);
  // The view sits on the root, so destroying the view's object removes canvas, shade and window
  // together.
  return root;
}

}  // namespace

// ---- the dialog ----

ExitGameDialogView* ExitGameDialog::Instance() { return Dialog().instance.Get(); }

bool ExitGameDialog::IsOpen() { return Instance() != nullptr; }

bool ExitGameDialog::TryShow() {
  // Asking again while the dialog is open succeeds without putting a second one on top.
  if (IsOpen()) return true;
  const engine::Template* source = engine::Resources::LoadTemplate(std::string(TemplatePath));
  if (source == nullptr) {
    engine::Debug::LogError("[ExitGameDialog] Resources/[ExitGameDialog] prefab is missing.");
    return false;
  }
  engine::GameObject* copy = engine::Instantiate(*source);
  Dialog().instance = copy != nullptr ? copy->GetComponent<ExitGameDialogView>() : nullptr;
  return true;
}

// Hands over the builder function, not a finished dialog.
void ExitGameDialog::RegisterTemplate() {
  engine::Resources::RegisterTemplate(std::string(TemplatePath), BuildDialog);
}

// ---- the view ----

ExitGameDialogView::Texts ExitGameDialogView::TextsFor(int languageIndex) {
  // Checked before the cast below, where a negative index would become a huge one. Index 4 gives
  // the French row; -1 gives English.
  const int index = languageIndex < 0 || languageIndex >= LanguageCount ? kEnglish : languageIndex;
  const Row& row = kRows[static_cast<std::size_t>(index)];
  return {row.title, row.yes, row.no};
}

// A saved language wins over the system's. A saved value outside the table gives English, not the
// system language, because the system is asked only when nothing is saved.
ExitGameDialogView::Texts ExitGameDialogView::GetTexts() {
  const std::string_view key = SettingsController::LanguageKey;
  const int index = engine::PlayerPrefs::HasKey(key) ? engine::PlayerPrefs::GetInt(key)
                                                     : FromSystem(engine::SystemInfo::systemLanguage());
  return TextsFor(index);
}

// Maps by name because the two enums number their languages independently. A system language
// without a case here gets English.
int ExitGameDialogView::FromSystem(engine::SystemLanguage language) {
  using engine::SystemLanguage;
  using L = SettingsController::Languages;
  auto as = [](L value) { return static_cast<int>(value); };
  switch (language) {
    case SystemLanguage::Russian:
      return as(L::Russian);
    case SystemLanguage::Arabic:
      return as(L::Arabic);
    case SystemLanguage::Dutch:
      return as(L::Dutch);
    case SystemLanguage::French:
      return as(L::French);
    case SystemLanguage::German:
      return as(L::German);
    case SystemLanguage::Italian:
      return as(L::Italian);
    case SystemLanguage::Japanese:
      return as(L::Japanese);
    case SystemLanguage::Korean:
      return as(L::Korean);
    case SystemLanguage::Polish:
      return as(L::Polish);
    case SystemLanguage::Portuguese:
      return as(L::Portuguese);
    case SystemLanguage::Spanish:
      return as(L::Spanish);
    case SystemLanguage::Turkish:
      return as(L::Turkish);
    case SystemLanguage::Ukrainian:
      return as(L::Ukrainian);
    default:
      return as(L::English);
  }
}

// Each button is optional; a missing one only loses its action. The handlers may hold a plain
// pointer to the view because the buttons are part of the same dialog and go with it.
void ExitGameDialogView::Awake() {
  if (engine::ui::Button* yes = _yesButton.Get()) yes->onClick.AddListener([this] { Quit(); });
  if (engine::ui::Button* no = _noButton.Get()) no->onClick.AddListener([this] { Close(); });
  if (engine::ui::Button* close = _closeButton.Get()) close->onClick.AddListener([this] { Close(); });
  ApplyTexts();
}

// A stray submit from a pad or keyboard should keep the game running.
void ExitGameDialogView::Start() {
  // Without such a device nothing is selected in advance.
  if (!InputDeviceTracker::UsesDevice()) return;
  engine::ui::EventSystem* events = engine::ui::EventSystem::current();
  engine::ui::Button* no = _noButton.Get();
  if (events == nullptr || no == nullptr) return;
  events->SetSelectedGameObject(no->gameObject());
}

// Runs once per copy, from Awake, so a language changed while the dialog is open shows the next
// time it is opened.
void ExitGameDialogView::ApplyTexts() {
  const Texts texts = GetTexts();
  if (engine::ui::TextLabel* title = _title.Get()) title->SetText(texts.Title);
  if (engine::ui::TextLabel* yes = _yesLabel.Get()) yes->SetText(texts.Yes);
  if (engine::ui::TextLabel* no = _noLabel.Get()) no->SetText(texts.No);
}

void ExitGameDialogView::Close() { engine::Destroy(gameObject()); }

void ExitGameDialogView::Quit() {
  // The dialog goes first, so it is not left on screen if the application does not end at once.
  Close();
  engine::Application::Require().Quit();
}

}  // namespace tarn
