/*
 * Makes the table screen's component types known to the engine's registry and binds names to the
 * methods that can be run on them. Each type is registered first and its actions follow, every
 * action tied to its class by the template argument. One call covers the whole screen, from cards
 * and betting controls to panels, history and the room connection. No component is created here;
 * the function only fills the registry it is given. A new component or operation of this screen
 * needs its own entry here.
 */
#include "teenpatti/table/teenpatti_table_registry.h"

#include "platform/registry.h"
#include "teenpatti/table/add_coin_to_game.h"
#include "teenpatti/table/bottom_button.h"
#include "teenpatti/table/bottom_teenpatti.h"
#include "teenpatti/table/card_script.h"
#include "teenpatti/table/closable_panel.h"
#include "teenpatti/table/create_private_teenpatti.h"
#include "teenpatti/table/current_player_teenpatti.h"
#include "teenpatti/table/game_menu_teenpattti.h"
#include "teenpatti/table/game_scene_opener.h"
#include "teenpatti/table/game_scene_teenpatti.h"
#include "teenpatti/table/history_teenpatti.h"
#include "teenpatti/table/info_panel.h"
#include "teenpatti/table/join_private_table_teenpatti.h"
#include "teenpatti/table/left_panel.h"
#include "teenpatti/table/opponent_player_teenpatti.h"
#include "teenpatti/table/quit_current_game_teenpatti.h"
#include "teenpatti/table/send_amount_teenpatti.h"
#include "teenpatti/table/show_bet_details.h"
#include "teenpatti/table/side_show_popup.h"
#include "teenpatti/table/sound_teenpatti.h"
#include "teenpatti/table/table_room_link.h"
#include "teenpatti/table/teenpatti_autoplay.h"
#include "teenpatti/table/teenpatti_room_client.h"
#include "teenpatti/table/top_teenpatti.h"
#include "teenpatti/table/total_amount_teenpatti.h"

namespace zv::teenpatti {

void registerTeenPattiTable(Registry& r) {
  // A type without action entries, like this one, offers no method by name and is driven from C++
  // or by the engine's own component calls.
  r.component<CardScript>();
  r.component<OpponentPlayerTeenpatti>();
  r.component<CurrentPlayerTeenpatti>();
  // The compiler checks the method pointer but not the text beside it. Renaming a method therefore
  // leaves its registered name unchanged, and a name altered here no longer matches whatever
  // refers to the old one.
  r.action<CurrentPlayerTeenpatti>("SeeBtnAction", &CurrentPlayerTeenpatti::SeeBtnAction);
  r.action<CurrentPlayerTeenpatti>("joinGame", &CurrentPlayerTeenpatti::joinGame);
  r.action<CurrentPlayerTeenpatti>("TipAction", &CurrentPlayerTeenpatti::TipAction);
  // The mixed spelling and capitals are part of the name. Tidying the text alone would break a
  // lookup by the present one.
  r.action<CurrentPlayerTeenpatti>("sendIn_Hand", &CurrentPlayerTeenpatti::sendIn_Hand);

  r.component<BottomTeenpatti>();
  r.action<BottomTeenpatti>("minimumChal", &BottomTeenpatti::minimumChal);
  r.action<BottomTeenpatti>("maximumChal", &BottomTeenpatti::maximumChal);
  r.action<BottomTeenpatti>("ChalAction", &BottomTeenpatti::ChalAction);
  r.action<BottomTeenpatti>("ShowAction", &BottomTeenpatti::ShowAction);
  r.action<BottomTeenpatti>("PackAction", &BottomTeenpatti::PackAction);
  r.action<BottomTeenpatti>("plusAction", &BottomTeenpatti::plusAction);
  r.action<BottomTeenpatti>("MinusAction", &BottomTeenpatti::MinusAction);
  r.component<BottomButton>();
  r.action<BottomButton>("leftButton", &BottomButton::leftButton);
  r.action<BottomButton>("rightButton", &BottomButton::rightButton);

  // GameSceneTeenpatti and the GameScene registered further down are two separate types, each with
  // its own actions.
  r.component<GameSceneTeenpatti>();
  r.action<GameSceneTeenpatti>("showAddCoinPanel", &GameSceneTeenpatti::showAddCoinPanel);
  r.action<GameSceneTeenpatti>("showHistory", &GameSceneTeenpatti::showHistory);
  r.action<GameSceneTeenpatti>("Info", &GameSceneTeenpatti::Info);
  r.action<GameSceneTeenpatti>("Left", &GameSceneTeenpatti::Left);
  r.action<GameSceneTeenpatti>("CloseButtonAction", &GameSceneTeenpatti::CloseButtonAction);
  r.action<GameSceneTeenpatti>("showMyProfit", &GameSceneTeenpatti::showMyProfit);
  r.action<GameSceneTeenpatti>("Invite", &GameSceneTeenpatti::Invite);
  r.component<TopTeenpatti>();
  r.action<TopTeenpatti>("SoundAction", &TopTeenpatti::SoundAction);
  r.action<TopTeenpatti>("MenuBar", &TopTeenpatti::MenuBar);
  // This action and the two after it have empty bodies in TopTeenpatti. They stay registered so
  // that their names resolve, but running them changes nothing.
  r.action<TopTeenpatti>("InvitePeopleAction", &TopTeenpatti::InvitePeopleAction);
  r.action<TopTeenpatti>("CurrencyAction", &TopTeenpatti::CurrencyAction);
  r.action<TopTeenpatti>("QuestionMarkAction", &TopTeenpatti::QuestionMarkAction);
  // The class name has three t's in a row, here and in its header's file name, so a search for the
  // usual spelling misses it.
  r.component<GameMenuTeenPattti>();
  r.action<GameMenuTeenPattti>("StandUpMode", &GameMenuTeenPattti::StandUpMode);
  r.action<GameMenuTeenPattti>("MoveLobby", &GameMenuTeenPattti::MoveLobby);
  r.action<GameMenuTeenPattti>("MoveMainLobby", &GameMenuTeenPattti::MoveMainLobby);
  r.component<LeftPanel>();
  r.action<LeftPanel>("StandUp", &LeftPanel::StandUp);
  // "Back" is registered for several panels and "Close" for several types. The class in the
  // template argument keeps them apart, so the same text may be used again for another class.
  r.action<LeftPanel>("Back", &LeftPanel::Back);
  r.action<LeftPanel>("Close", &LeftPanel::Close);
  r.component<QuitCurrentGameTeenpatti>();
  r.action<QuitCurrentGameTeenpatti>("yes", &QuitCurrentGameTeenpatti::yes);
  r.action<QuitCurrentGameTeenpatti>("no", &QuitCurrentGameTeenpatti::no);
  r.component<InfoPanel>();
  r.action<InfoPanel>("Back", &InfoPanel::Back);
  r.component<IPanel>();
  r.action<IPanel>("Back", &IPanel::Back);
  r.component<VariationPanel>();
  r.action<VariationPanel>("Back", &VariationPanel::Back);
  r.component<GameScene>();
  r.action<GameScene>("Ipanel", &GameScene::Ipanel);
  // Here "LeftPanel" is the name of a method of GameScene, not the component type of that name
  // registered above.
  r.action<GameScene>("LeftPanel", &GameScene::LeftPanel);

  // Its UpdateAmount() is no action and ignores its argument: the pot figure comes from room
  // messages alone.
  r.component<TotalAmountTeenPatti>();
  r.component<ShowBetDetails>();
  r.component<SideShowPopUp>();
  // Spelled with three c's in both the text and the method. The two need not agree for the
  // compiler, so a change to one has to be weighed against users of the other.
  r.action<SideShowPopUp>("AccceptRequest", &SideShowPopUp::AccceptRequest);
  r.action<SideShowPopUp>("CancelRequest", &SideShowPopUp::CancelRequest);
  r.component<SendAmountTeenPatti>();
  r.action<SendAmountTeenPatti>("Resetcoin", &SendAmountTeenPatti::Resetcoin);

  r.component<CreatePrivateTeenPatti>();
  r.action<CreatePrivateTeenPatti>("StartGame", &CreatePrivateTeenPatti::StartGame);
  r.action<CreatePrivateTeenPatti>("ShareCode", &CreatePrivateTeenPatti::ShareCode);
  r.action<CreatePrivateTeenPatti>("Close", &CreatePrivateTeenPatti::Close);
  r.component<JoinPrivateTableTeenpatti>();
  r.action<JoinPrivateTableTeenpatti>("Join", &JoinPrivateTableTeenpatti::Join);
  r.action<JoinPrivateTableTeenpatti>("Close", &JoinPrivateTableTeenpatti::Close);

  r.component<AddCoinToGame>();
  r.action<AddCoinToGame>("addCoin", &AddCoinToGame::addCoin);
  r.action<AddCoinToGame>("hidePopUp", &AddCoinToGame::hidePopUp);
  r.component<HistoryTeenPatti>();
  r.action<HistoryTeenPatti>("backToGame", &HistoryTeenPatti::backToGame);
  r.action<HistoryTeenPatti>("closeAction", &HistoryTeenPatti::closeAction);
  // The history uses three component types. The row type has no action of its own, while
  // HistoryGame can be opened by name.
  r.component<HistoryGame>();
  r.action<HistoryGame>("openGameID", &HistoryGame::openGameID);
  r.component<HistoryRowTeenPatti>();

  r.component<SoundTeenPatti>();
  // No actions are bound, since joinByCode() needs a code and is called from C++. On waking, the
  // client takes over the outbox only if no sender is installed yet.
  r.component<TeenPattiRoomClient>();
  r.component<TableRoomLink>();
  r.component<TeenPattiAutoplay>();
}

}  // namespace zv::teenpatti
