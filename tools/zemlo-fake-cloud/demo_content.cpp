/*
 * Fills the fake cloud with sample data for a person trying it by hand: a fixed site catalogue,
 * sign-in codes printed to standard output, and a starter notebook for each newly registered
 * address. The catalogue is a plain route on the cloud, while the other two hang on listeners of
 * the sign-in service. A sign-up sets off the seeding, which builds JSON bodies and sends them
 * back through the cloud's own router, so the memo and countdown routes must be registered by then
 * for the records to exist. Due dates are counted from the day of the sign-up.
 */
#include "demo_content.h"

#include <chrono>
#include <cstdio>
#include <ctime>
#include <string>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

namespace zemlo::fake_cloud {
namespace {

using nlohmann::ordered_json;

// Categories, then sections, then groups of sites, as the product's web site serves them.
constexpr const char* kCatalog = R"JSON({
  "version": "2026.12.01",
  "updatedAt": "2026.12.01",
  "categories": [
    {"id": "dev", "label": "开发", "icon": "code", "sections": [
      {"id": "code", "label": "代码与文档", "groups": [
        {"id": "hosting", "label": "代码托管", "sites": [
          {"id": "gitee", "name": "Gitee", "url": "https://gitee.com", "desc": "国内的代码托管与协作平台"},
          {"id": "github", "name": "GitHub", "url": "https://github.com", "desc": "全球开发者的代码托管平台"}]},
        {"id": "docs", "label": "参考文档", "sites": [
          {"id": "mdn", "name": "MDN Web Docs", "url": "https://developer.mozilla.org/zh-CN/", "desc": "网页技术的权威参考"},
          {"id": "runoob", "name": "菜鸟教程", "url": "https://www.runoob.com", "desc": "各种编程语言的入门教程"}]}]},
      {"id": "community", "label": "技术社区", "groups": [
        {"id": "forums", "label": "问答与文章", "sites": [
          {"id": "juejin", "name": "稀土掘金", "url": "https://juejin.cn", "desc": "开发者的技术文章社区"},
          {"id": "segmentfault", "name": "思否", "url": "https://segmentfault.com", "desc": "技术问答与专栏"},
          {"id": "v2ex", "name": "V2EX", "url": "https://www.v2ex.com", "desc": "创意工作者的社区"}]}]}]},
    {"id": "work", "label": "办公", "icon": "layout", "sections": [
      {"id": "docs", "label": "文档协作", "groups": [
        {"id": "online", "label": "在线文档", "sites": [
          {"id": "qqdocs", "name": "腾讯文档", "url": "https://docs.qq.com", "desc": "多人在线编辑文档与表格"},
          {"id": "shimo", "name": "石墨文档", "url": "https://shimo.im", "desc": "简洁的在线协作文档"},
          {"id": "yuque", "name": "语雀", "url": "https://www.yuque.com", "desc": "知识库与团队文档"}]},
        {"id": "team", "label": "团队沟通", "sites": [
          {"id": "feishu", "name": "飞书", "url": "https://www.feishu.cn", "desc": "消息、日历与文档一体的办公套件"}]}]}]},
    {"id": "study", "label": "学习", "icon": "graduation-cap", "sections": [
      {"id": "courses", "label": "课程与资料", "groups": [
        {"id": "mooc", "label": "公开课", "sites": [
          {"id": "icourse163", "name": "中国大学MOOC", "url": "https://www.icourse163.org", "desc": "高校的免费在线课程"},
          {"id": "xuetangx", "name": "学堂在线", "url": "https://www.xuetangx.com", "desc": "大学课程与职业技能"},
          {"id": "smartedu", "name": "国家智慧教育平台", "url": "https://www.smartedu.cn", "desc": "从中小学到高等教育的公共资源"}]},
        {"id": "papers", "label": "论文检索", "sites": [
          {"id": "cnki", "name": "中国知网", "url": "https://www.cnki.net", "desc": "期刊、学位论文与会议文献"}]}]}]},
    {"id": "design", "label": "设计", "icon": "palette", "sections": [
      {"id": "inspiration", "label": "灵感与素材", "groups": [
        {"id": "gallery", "label": "作品与素材", "sites": [
          {"id": "zcool", "name": "站酷", "url": "https://www.zcool.com.cn", "desc": "设计师作品与交流"},
          {"id": "huaban", "name": "花瓣", "url": "https://huaban.com", "desc": "收集和发现设计灵感"},
          {"id": "iconfont", "name": "iconfont", "url": "https://www.iconfont.cn", "desc": "矢量图标库"}]}]}]},
    {"id": "news", "label": "资讯", "icon": "megaphone", "sections": [
      {"id": "daily", "label": "新闻与财经", "groups": [
        {"id": "media", "label": "新闻", "sites": [
          {"id": "xinhua", "name": "新华网", "url": "https://www.xinhuanet.com", "desc": "国内外要闻"},
          {"id": "36kr", "name": "36氪", "url": "https://36kr.com", "desc": "科技与创业资讯"},
          {"id": "sspai", "name": "少数派", "url": "https://sspai.com", "desc": "效率工具与数字生活"}]},
        {"id": "finance", "label": "财经", "sites": [
          {"id": "eastmoney", "name": "东方财富", "url": "https://www.eastmoney.com", "desc": "行情、资讯与数据"}]}]}]},
    {"id": "life", "label": "生活", "icon": "repeat", "sections": [
      {"id": "travel", "label": "出行与服务", "groups": [
        {"id": "trip", "label": "出行", "sites": [
          {"id": "12306", "name": "中国铁路12306", "url": "https://www.12306.cn", "desc": "火车票购买与改签"},
          {"id": "amap", "name": "高德地图", "url": "https://www.amap.com", "desc": "路线规划与实时路况"},
          {"id": "weather", "name": "中国天气网", "url": "https://www.weather.com.cn", "desc": "天气预报与预警"}]},
        {"id": "gov", "label": "政务", "sites": [
          {"id": "govcn", "name": "中国政府网", "url": "https://www.gov.cn", "desc": "政策文件与政务服务"}]}]}]}
  ]
})JSON";

// A date `days` away from today in Asia/Shanghai (no daylight saving), as YYYY-MM-DD.
std::string shanghai_date(int days) {
    // Shifts the UTC clock by eight hours plus whole days and then reads the result with the UTC
    // calendar, so the machine's own time zone has no effect. At 2026-01-31 17:30 UTC with days =
    // 0 the shifted time is 2026-02-01 01:30, which gives 2026-02-01.
    const auto now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
    const std::time_t shifted = now + std::time_t{8} * 3600 + std::time_t{days} * 86400;
    std::tm tm{};
    // gmtime_r fills the caller's struct; plain gmtime would return a static buffer that another
    // request thread could overwrite.
    gmtime_r(&shifted, &tm);
    // tm counts years from 1900 and months from 0, so February 2026 is held as 126 and 1.
    return fmt::format("{:04}-{:02}-{:02}", tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday);
}

// Calls the router directly, with no socket between. This happens while a sign-up is still being
// handled, which works because FakeCloud::handle does not hold its log lock while a handler runs.
// The request is logged like one from outside and can be answered by a script queued for its path.
// The reply is dropped, so a refused record is simply absent from the notebook and the sign-up
// goes on.
void post(FakeCloud& cloud, const char* path, const ordered_json& body) {
    test::HttpRequest request;
    request.method = "POST";
    request.target = path;
    request.version = "HTTP/1.1";
    request.headers = {{"Content-Type", "application/json"}};
    request.body = body.dump();
    (void)cloud.handle(request);
}

// Goes through the functions' own routes, so the records look exactly like ones the page made.
void seed_notebook(FakeCloud& cloud, const std::string& uid) {
    const struct {
        const char* content;
        const char* intent;
        int due_in_days;  // < 0: none
    } memos[] = {
        {"整理本周的周报，周五前发给团队", "todo", 0},
        {"给妈妈打个电话", "todo", 1},
        {"预约下个月的体检", "todo", 6},
        {"读完《深度工作》第三章", "todo", -1},
        {"会议记录：新版本先做导航和日报，工具箱放到下一期。", "note", -1},
        {"灵感：早上先做最难的一件事，下午再回消息。", "note", -1},
    };
    for (const auto& m : memos) {
        ordered_json body{{"uid", uid}, {"content", m.content}, {"intentType", m.intent}};
        // Leaves the key out altogether instead of sending an empty date, so rows with -1 reach
        // /createMemo without a dueDate. A 0 is a real value and means due today.
        if (m.due_in_days >= 0) body["dueDate"] = shanghai_date(m.due_in_days);
        post(cloud, "/createMemo", body);
    }
    // With a sign-up on 2026-03-01 these rows get the target dates 2026-03-04, 2026-03-11 and
    // 2026-03-22.
    const struct {
        const char* title;
        int in_days;
        const char* category;
        const char* recurrence;
        const char* notes;
    } reminders[] = {
        {"项目评审", 3, "work", "once", "准备好演示和数据"},
        {"房租", 10, "personal", "monthly", ""},
        {"朋友生日", 21, "personal", "yearly", "提前订好蛋糕"},
    };
    for (const auto& r : reminders) {
        // Unlike a memo's due date, notes is sent even when it is empty, so each reminder body has
        // the same keys.
        post(cloud, "/manageCountdowns",
             {{"action", "create"},
              {"uid", uid},
              {"title", r.title},
              {"targetDate", shanghai_date(r.in_days)},
              {"category", r.category},
              {"recurrence", r.recurrence},
              {"notes", r.notes}});
    }
}

}  // namespace

// Call before serving, as it registers a route. The sign-up listener keeps a reference to `cloud`,
// not a copy, so the cloud must outlive any sign-up that `auth` still answers.
void add_demo_content(FakeCloud& cloud, const std::shared_ptr<FakeAuthService>& auth) {
    // The page fetches it from its own origin (zemlo://localhost), without credentials; the
    // engine may ask first whether its cache headers are welcome.
    cloud.add_handler("/catalog.json", [](const test::HttpRequest& r) {
        test::HttpReply reply;
        if (r.method == "OPTIONS") {
            reply = test::HttpReply::text(204, "");
            reply.headers.emplace_back("Access-Control-Allow-Methods", "GET");
            reply.headers.emplace_back("Access-Control-Allow-Headers",
                                       "Accept, Cache-Control, Pragma");
        } else if (r.method == "GET") {
            reply = test::HttpReply::json(200, kCatalog);
        } else {
            return test::HttpReply::text(405, "use GET");
        }
        // Needed on the OPTIONS answer and on the GET alike, since the engine checks each reply by
        // itself. Browsers accept the wildcard just for requests without credentials.
        reply.headers.emplace_back("Access-Control-Allow-Origin", "*");
        return reply;
    });
    auth->set_code_listener([](const std::string& email, const std::string& code) {
        std::printf("sign-in code for %s: %s\n", email.c_str(), code.c_str());
        // Standard output is fully buffered when it goes to a pipe or a file, so without the flush
        // the code could stay unseen while someone waits to type it in.
        std::fflush(stdout);
    });
    // A first sign-in of an address signs it up, as with the real service: the page greets a
    // new user, who finds a sample notebook.
    auth->set_sign_up_listener([&cloud](const std::string& uid) { seed_notebook(cloud, uid); });
}

}  // namespace zemlo::fake_cloud
