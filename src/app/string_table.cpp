/*
 * Maps each string id to its Big5 text in one switch, so a new id needs a case here besides its
 * enum value.
 */
#include "app/string_table.h"

#include "engine/big5.h"

const std::string& LoadResString(uint32_t id) {
    // Static because the function returns a reference, which must outlive the call.
    static const std::string kNone;
    switch (id) {
    case IDS_ASK_QUIT: return Big5("要結束Orvane Tessaly嗎？");
    case IDS_SCREEN_TOO_SMALL: return Big5("為了要啟動Orvane Tessaly，需要有800×600以上的顯示能力。");
    case IDS_ASK_FULL_SCREEN: return Big5("為了要啟動Orvane Tessaly，畫面將成為全畫面模式。\n您同意嗎？");
    case IDS_DEPTH_CHANGED: return Big5("在被設定為遊戲開初時的彩色模式前，\n將無法變回原來的大小。");
    case IDS_NO_SOUND: return Big5("依現在的環境，雖然音效或ＢＧＭ無法生效，\n但是遊戲依然可以遊玩。");
    case IDS_DEPTH_TOO_LOW: return Big5("請使用高彩以上的螢幕驅動程式。");
    case IDS_TITLE: return Big5("Orvane Tessaly");
    case IDS_ERROR_CAPTION: return Big5("Orvane Tessaly 執行錯誤");
    default: return kNone;
    }
}
