#pragma once
// The transaction panel: the purchase and redemption lists from the Ludo
// backend, one tab each. Choosing a tab clears the rows of earlier lists and
// asks again; each reply appends its rows under `container`.
#include <string>

#include "platform/component.h"

namespace zv::ludo {

class TransactionPanel : public Component {
  ZV_COMPONENT(TransactionPanel)
 public:
  static constexpr float kRowHeight = 90;

  Node* CloseBtn = nullptr;
  Node* PurchaseBtn = nullptr;
  Node* RedeemBtn = nullptr;
  Node* NoRecord = nullptr;
  Node* loading = nullptr;
  Node* container = nullptr;
  Node* purchase_cell = nullptr;  // row template: texts "Id", "Amount", "Date", "Status"
  Node* redeem_cell = nullptr;    // row template: texts "Amount", "Date", "Status"

  void fields(Fields& f) override;
  void awake() override;
  void update() override;
  bool idle() const override;  // while the loading icon is hidden

  void ShowPanel();  // shows the panel on the purchase tab
  void CoinPurchaseAction();
  void CoinRedeemAction();
  void getPurchaseHistory();
  void getRedeemHistory();
  void ClosePanel();

 private:
  void chooseTab(bool purchase);
  void showSpinner(bool on);
  Node& addRow(Node& cell, const std::string& tag);
};

}  // namespace zv::ludo
