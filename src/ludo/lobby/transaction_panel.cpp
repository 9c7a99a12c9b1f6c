/*
 * Shows one of two histories in a shared container. Choosing a tab recolours the buttons, removes
 * the old rows and sends a request; the reply hides the spinner, sets the empty-list notice and
 * clones one template row per record. Row tags link the two halves: the reply code sets them, and
 * the next tab choice finds rows to remove by them.
 */
#include "ludo/lobby/transaction_panel.h"

#include "app/session.h"
#include "ludo/lobby/ludo_backend.h"
#include "platform/engine.h"

namespace zv::ludo {

namespace {
void setText(Node& row, const char* child, const std::string& text) {
  if (Node* n = row.find(child)) n->setText(text);
}
// Only the exact text "1" counts as success; "0", "2" and an empty status all read "Pending".
std::string statusText(const std::string& status) {
  return status == "1" ? "Success" : "Pending";
}
}  // namespace

void TransactionPanel::fields(Fields& f) {
  f.field("CloseBtn", CloseBtn);
  f.field("PurchaseBtn", PurchaseBtn);
  f.field("RedeemBtn", RedeemBtn);
  f.field("NoRecord", NoRecord);
  f.field("loading", loading);
  f.field("container", container);
  f.field("purchase_cell", purchase_cell);
  f.field("redeem_cell", redeem_cell);
}

// In awake rather than start: the panel is usually shown and asked for a list
// at once, and a later start would hide the spinner of that request.
void TransactionPanel::awake() {
  showSpinner(false);
  if (NoRecord) NoRecord->setActive(false);
}

// Uses the same test as update, so the panel counts as busy exactly while there is a spinner to
// turn. An unbound spinner leaves it idle.
bool TransactionPanel::idle() const {
  return !(loading && loading->activeInHierarchy());
}

void TransactionPanel::update() {
  if (loading && loading->activeInHierarchy()) loading->setRotation(loading->rotation() - 3);
}

void TransactionPanel::ShowPanel() {
  node().setActive(true);
  node().setAsLastSibling();
  CoinPurchaseAction();
}

void TransactionPanel::chooseTab(bool purchase) {
  if (PurchaseBtn)
    PurchaseBtn->img().picture = purchase ? "images/blue_panal" : "images/gray_panal_samll";
  if (RedeemBtn)
    RedeemBtn->img().picture = purchase ? "images/gray_panal_samll" : "images/blue_panal";
  if (Node* popup = scene().findWithTag("PopUp")) popup->destroy();
  guarded("clearing the list", [&] {
    // Both tags are cleared whichever tab was chosen, because the rows on screen may belong to
    // either list.
    for (const char* tag : {"Redeem", "purchase"})
      for (Node* row : scene().findAllWithTag(tag)) row->destroy();
  });
}

void TransactionPanel::CoinPurchaseAction() {
  chooseTab(true);
  getPurchaseHistory();
}

void TransactionPanel::CoinRedeemAction() {
  chooseTab(false);
  getRedeemHistory();
}

Node& TransactionPanel::addRow(Node& cell, const std::string& tag) {
  // Destroyed children can still be listed under the container, so they are skipped; otherwise new
  // rows would start below the gap left by cleared ones.
  std::size_t shown = 0;
  for (auto& c : container->children())
    if (!c->destroyed()) ++shown;
  Node& row = scene().clone(cell, *container);
  row.setTag(tag);
  row.setScale({1, 1, 1});
  // The count was taken before cloning, so the first row sits at 0, the second at -90 and the
  // third at -180.
  row.setPosition({0, -float(shown) * kRowHeight, 0});
  row.setActive(true);
  return row;
}

void TransactionPanel::getPurchaseHistory() {
  LudoBackend::paymentHistory(*this, [this](const BackendReply& r) {
    showSpinner(false);
    if (r.kind == BackendReply::Kind::Transport || r.kind == BackendReply::Kind::NotJson) return;
    if (!r.ok()) return app::GameConstantData::showToast(engine(), node(), r.message);
    // Set on every accepted reply, so a notice left by an earlier empty list disappears once rows
    // arrive.
    if (NoRecord) NoRecord->setActive(r.rows() == 0);
    // An exception while reading one record ends the loop, but rows already added stay.
    guarded("purchase list", [&] {
      for (std::size_t i = 0; i < r.rows(); ++i) {
        const WireReader row = r.row(i);
        const std::string id = row.text("request_id"), amount = row.text("payed_amount"),
                          date = row.text("payment_date"), status = row.text("status");
        if (!purchase_cell || !container) continue;
        Node& n = addRow(*purchase_cell, "purchase");
        setText(n, "Id", id);
        setText(n, "Amount", amount);
        setText(n, "Date", date);
        setText(n, "Status", statusText(status));
      }
    });
  });
  showSpinner(true);
}

void TransactionPanel::getRedeemHistory() {
  showSpinner(false);
  LudoBackend::redeemHistory(*this, [this](const BackendReply& r) {
    showSpinner(false);
    if (r.kind == BackendReply::Kind::Transport || r.kind == BackendReply::Kind::NotJson) return;
    if (!r.ok()) {
      // Unlike the purchase list, a refusal here also shows the empty-list notice beside the
      // toast.
      if (NoRecord) NoRecord->setActive(true);
      return app::GameConstantData::showToast(engine(), node(), r.message);
    }
    if (NoRecord) NoRecord->setActive(r.rows() == 0);
    guarded("redemption list", [&] {
      for (std::size_t i = 0; i < r.rows(); ++i) {
        const WireReader row = r.row(i);
        const std::string amount = row.text("amount"), date = row.text("date"),
                          status = row.text("status");
        if (!redeem_cell || !container) continue;
        Node& n = addRow(*redeem_cell, "Redeem");
        setText(n, "Amount", amount);
        setText(n, "Date", date);
        setText(n, "Status", statusText(status));
      }
    });
  });
  showSpinner(true);
}

void TransactionPanel::ClosePanel() {
  // Rows stay in the container while hidden; ShowPanel clears them through the purchase tab.
  node().setActive(false);
}

void TransactionPanel::showSpinner(bool on) {
  if (loading) loading->setActive(on);
}

}  // namespace zv::ludo
