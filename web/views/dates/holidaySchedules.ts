// China's public holidays and adjusted workdays 2014–2026, one schedule per yearly notice of
// the State Council, each with the extra days off of Guangxi's 三月三. This table is the only
// holiday data of the page (the lunar library's holidays are not used). The addresses are
// kept as data for the user to follow; the page never fetches them.

export interface HolidaySource {
    readonly title: string;
    readonly documentNumber: string;
    /** YYYY-MM-DD */
    readonly publishedAt: string;
    readonly url: string;
}

export interface HolidayPeriod {
    readonly name: string;
    /** First day off, YYYY-MM-DD. */
    readonly start: string;
    /** Last day off, inclusive. */
    readonly end: string;
    /** A later notice of its own for this period. */
    readonly sourceUrl?: string;
}

export interface AdjustedWorkday {
    /** A weekend day worked in exchange, YYYY-MM-DD. */
    readonly date: string;
    readonly relatedHoliday: string;
    readonly sourceUrl?: string;
}

export interface GuangxiSanyuesan {
    readonly name: string;
    readonly daysOff: readonly string[];
    readonly adjustedWorkdays: readonly string[];
}

export interface HolidaySchedule {
    readonly year: number;
    readonly source: HolidaySource;
    readonly holidays: readonly HolidayPeriod[];
    readonly adjustedWorkdays: readonly AdjustedWorkday[];
    readonly guangxiSanyuesan: GuangxiSanyuesan;
}

// Later notices that changed a period after the yearly one.
const VICTORY_DAY_2015 = 'https://www.gov.cn/zhengce/content/2015-05/13/content_9742.htm';
const LABOUR_DAY_2019 = 'https://www.gov.cn/zhengce/content/2019-03/22/content_5375877.htm';
const SPRING_FESTIVAL_2020 = 'https://www.gov.cn/zhengce/content/2020-01/27/content_5472352.htm';

function notice(
    year: number,
    documentNumber: string,
    publishedAt: string,
    url: string,
): HolidaySource {
    return {
        title: `国务院办公厅关于${year}年部分节假日安排的通知`,
        documentNumber,
        publishedAt,
        url,
    };
}

function period(name: string, start: string, end: string, sourceUrl?: string): HolidayPeriod {
    return sourceUrl === undefined ? { name, start, end } : { name, start, end, sourceUrl };
}

function workday(date: string, relatedHoliday: string, sourceUrl?: string): AdjustedWorkday {
    return sourceUrl === undefined ? { date, relatedHoliday } : { date, relatedHoliday, sourceUrl };
}

function guangxi(daysOff: string[], adjustedWorkdays: string[]): GuangxiSanyuesan {
    return { name: '广西三月三', daysOff, adjustedWorkdays };
}

export const holidaySchedules: readonly HolidaySchedule[] = [
    {
        year: 2014,
        source: notice(
            2014,
            '国办发明电〔2013〕28号',
            '2013-12-11',
            'https://www.gov.cn/zwgk/2013-12/11/content_2546204.htm',
        ),
        holidays: [
            period('元旦', '2014-01-01', '2014-01-01'),
            period('春节', '2014-01-31', '2014-02-06'),
            period('清明节', '2014-04-05', '2014-04-07'),
            period('劳动节', '2014-05-01', '2014-05-03'),
            period('端午节', '2014-05-31', '2014-06-02'),
            period('中秋节', '2014-09-06', '2014-09-08'),
            period('国庆节', '2014-10-01', '2014-10-07'),
        ],
        adjustedWorkdays: [
            workday('2014-01-26', '春节'),
            workday('2014-02-08', '春节'),
            workday('2014-05-04', '劳动节'),
            workday('2014-09-28', '国庆节'),
            workday('2014-10-11', '国庆节'),
        ],
        guangxiSanyuesan: guangxi(['2014-04-02', '2014-04-03'], []),
    },
    {
        year: 2015,
        source: notice(
            2015,
            '国办发明电〔2014〕28号',
            '2014-12-16',
            'https://www.gov.cn/zhengce/content/2014-12/16/content_9302.htm',
        ),
        holidays: [
            period('元旦', '2015-01-01', '2015-01-03'),
            period('春节', '2015-02-18', '2015-02-24'),
            period('清明节', '2015-04-04', '2015-04-06'),
            period('劳动节', '2015-05-01', '2015-05-03'),
            period('端午节', '2015-06-20', '2015-06-22'),
            period('抗战胜利纪念日', '2015-09-03', '2015-09-05', VICTORY_DAY_2015),
            period('中秋节', '2015-09-26', '2015-09-27'),
            period('国庆节', '2015-10-01', '2015-10-07'),
        ],
        adjustedWorkdays: [
            workday('2015-01-04', '元旦'),
            workday('2015-02-15', '春节'),
            workday('2015-02-28', '春节'),
            workday('2015-09-06', '抗战胜利纪念日', VICTORY_DAY_2015),
            workday('2015-10-10', '国庆节'),
        ],
        guangxiSanyuesan: guangxi(['2015-04-20', '2015-04-21'], []),
    },
    {
        year: 2016,
        source: notice(
            2016,
            '国办发明电〔2015〕18号',
            '2015-12-11',
            'https://www.gov.cn/zhengce/content/2015-12/10/content_10394.htm',
        ),
        holidays: [
            period('元旦', '2016-01-01', '2016-01-03'),
            period('春节', '2016-02-07', '2016-02-13'),
            period('清明节', '2016-04-02', '2016-04-04'),
            period('劳动节', '2016-04-30', '2016-05-02'),
            period('端午节', '2016-06-09', '2016-06-11'),
            period('中秋节', '2016-09-15', '2016-09-17'),
            period('国庆节', '2016-10-01', '2016-10-07'),
        ],
        adjustedWorkdays: [
            workday('2016-02-06', '春节'),
            workday('2016-02-14', '春节'),
            workday('2016-06-12', '端午节'),
            workday('2016-09-18', '中秋节'),
            workday('2016-10-08', '国庆节'),
            workday('2016-10-09', '国庆节'),
        ],
        guangxiSanyuesan: guangxi(['2016-04-08', '2016-04-09', '2016-04-10', '2016-04-11'], []),
    },
    {
        year: 2017,
        source: notice(
            2017,
            '国办发明电〔2016〕17号',
            '2016-12-02',
            'https://www.gov.cn/zhengce/content/2016-12/01/content_5141603.htm',
        ),
        holidays: [
            period('元旦', '2016-12-31', '2017-01-02'),
            period('春节', '2017-01-27', '2017-02-02'),
            period('清明节', '2017-04-02', '2017-04-04'),
            period('劳动节', '2017-04-29', '2017-05-01'),
            period('端午节', '2017-05-28', '2017-05-30'),
            period('国庆节、中秋节', '2017-10-01', '2017-10-08'),
        ],
        adjustedWorkdays: [
            workday('2017-01-22', '春节'),
            workday('2017-02-04', '春节'),
            workday('2017-04-01', '清明节'),
            workday('2017-05-27', '端午节'),
            workday('2017-09-30', '国庆节、中秋节'),
        ],
        guangxiSanyuesan: guangxi(['2017-03-30', '2017-03-31', '2017-04-01'], ['2017-04-08']),
    },
    {
        year: 2018,
        source: notice(
            2018,
            '国办发明电〔2017〕12号',
            '2017-11-30',
            'https://www.gov.cn/zhengce/content/2017-11/30/content_5243579.htm',
        ),
        holidays: [
            period('元旦', '2017-12-30', '2018-01-01'),
            period('春节', '2018-02-15', '2018-02-21'),
            period('清明节', '2018-04-05', '2018-04-07'),
            period('劳动节', '2018-04-29', '2018-05-01'),
            period('端午节', '2018-06-16', '2018-06-18'),
            period('中秋节', '2018-09-22', '2018-09-24'),
            period('国庆节', '2018-10-01', '2018-10-07'),
        ],
        adjustedWorkdays: [
            workday('2018-02-11', '春节'),
            workday('2018-02-24', '春节'),
            workday('2018-04-08', '清明节'),
            workday('2018-04-28', '劳动节'),
            workday('2018-09-29', '国庆节'),
            workday('2018-09-30', '国庆节'),
        ],
        guangxiSanyuesan: guangxi(['2018-04-18', '2018-04-19', '2018-04-20'], ['2018-04-15']),
    },
    {
        year: 2019,
        source: notice(
            2019,
            '国办发明电〔2018〕15号',
            '2018-12-06',
            'https://www.gov.cn/zhengce/content/2018-12/06/content_5346276.htm',
        ),
        holidays: [
            period('元旦', '2018-12-30', '2019-01-01'),
            period('春节', '2019-02-04', '2019-02-10'),
            period('清明节', '2019-04-05', '2019-04-07'),
            period('劳动节', '2019-05-01', '2019-05-04', LABOUR_DAY_2019),
            period('端午节', '2019-06-07', '2019-06-09'),
            period('中秋节', '2019-09-13', '2019-09-15'),
            period('国庆节', '2019-10-01', '2019-10-07'),
        ],
        adjustedWorkdays: [
            workday('2018-12-29', '元旦'),
            workday('2019-02-02', '春节'),
            workday('2019-02-03', '春节'),
            workday('2019-04-28', '劳动节', LABOUR_DAY_2019),
            workday('2019-05-05', '劳动节', LABOUR_DAY_2019),
            workday('2019-09-29', '国庆节'),
            workday('2019-10-12', '国庆节'),
        ],
        guangxiSanyuesan: guangxi(['2019-04-04', '2019-04-08'], []),
    },
    {
        year: 2020,
        source: notice(
            2020,
            '国办发明电〔2019〕16号',
            '2019-11-21',
            'https://www.gov.cn/zhengce/content/2019-11/21/content_5454164.htm',
        ),
        holidays: [
            period('元旦', '2020-01-01', '2020-01-01'),
            period('春节', '2020-01-24', '2020-02-02', SPRING_FESTIVAL_2020),
            period('清明节', '2020-04-04', '2020-04-06'),
            period('劳动节', '2020-05-01', '2020-05-05'),
            period('端午节', '2020-06-25', '2020-06-27'),
            period('国庆节、中秋节', '2020-10-01', '2020-10-08'),
        ],
        adjustedWorkdays: [
            workday('2020-01-19', '春节'),
            workday('2020-04-26', '劳动节'),
            workday('2020-05-09', '劳动节'),
            workday('2020-06-28', '端午节'),
            workday('2020-09-27', '国庆节、中秋节'),
            workday('2020-10-10', '国庆节、中秋节'),
        ],
        guangxiSanyuesan: guangxi([], []),
    },
    {
        year: 2021,
        source: notice(
            2021,
            '国办发明电〔2020〕27号',
            '2020-11-25',
            'https://www.gov.cn/zhengce/content/2020-11/25/content_5564127.htm',
        ),
        holidays: [
            period('元旦', '2021-01-01', '2021-01-03'),
            period('春节', '2021-02-11', '2021-02-17'),
            period('清明节', '2021-04-03', '2021-04-05'),
            period('劳动节', '2021-05-01', '2021-05-05'),
            period('端午节', '2021-06-12', '2021-06-14'),
            period('中秋节', '2021-09-19', '2021-09-21'),
            period('国庆节', '2021-10-01', '2021-10-07'),
        ],
        adjustedWorkdays: [
            workday('2021-02-07', '春节'),
            workday('2021-02-20', '春节'),
            workday('2021-04-25', '劳动节'),
            workday('2021-05-08', '劳动节'),
            workday('2021-09-18', '中秋节'),
            workday('2021-09-26', '国庆节'),
            workday('2021-10-09', '国庆节'),
        ],
        guangxiSanyuesan: guangxi(['2021-04-14', '2021-04-15', '2021-04-16'], ['2021-04-18']),
    },
    {
        year: 2022,
        source: notice(
            2022,
            '国办发明电〔2021〕11号',
            '2021-10-25',
            'https://www.gov.cn/zhengce/content/2021-10/25/content_5644835.htm',
        ),
        holidays: [
            period('元旦', '2022-01-01', '2022-01-03'),
            period('春节', '2022-01-31', '2022-02-06'),
            period('清明节', '2022-04-03', '2022-04-05'),
            period('劳动节', '2022-04-30', '2022-05-04'),
            period('端午节', '2022-06-03', '2022-06-05'),
            period('中秋节', '2022-09-10', '2022-09-12'),
            period('国庆节', '2022-10-01', '2022-10-07'),
        ],
        adjustedWorkdays: [
            workday('2022-01-29', '春节'),
            workday('2022-01-30', '春节'),
            workday('2022-04-02', '清明节'),
            workday('2022-04-24', '劳动节'),
            workday('2022-05-07', '劳动节'),
            workday('2022-10-08', '国庆节'),
            workday('2022-10-09', '国庆节'),
        ],
        guangxiSanyuesan: guangxi(['2022-04-02', '2022-04-06'], []),
    },
    {
        year: 2023,
        source: notice(
            2023,
            '国办发明电〔2022〕16号',
            '2022-12-08',
            'https://www.gov.cn/zhengce/content/2022-12/08/content_5730844.htm',
        ),
        holidays: [
            period('元旦', '2022-12-31', '2023-01-02'),
            period('春节', '2023-01-21', '2023-01-27'),
            period('清明节', '2023-04-05', '2023-04-05'),
            period('劳动节', '2023-04-29', '2023-05-03'),
            period('端午节', '2023-06-22', '2023-06-24'),
            period('中秋节、国庆节', '2023-09-29', '2023-10-06'),
        ],
        adjustedWorkdays: [
            workday('2023-01-28', '春节'),
            workday('2023-01-29', '春节'),
            workday('2023-04-23', '劳动节'),
            workday('2023-05-06', '劳动节'),
            workday('2023-06-25', '端午节'),
            workday('2023-10-07', '中秋节、国庆节'),
            workday('2023-10-08', '中秋节、国庆节'),
        ],
        guangxiSanyuesan: guangxi(['2023-04-21', '2023-04-22', '2023-04-23'], []),
    },
    {
        year: 2024,
        source: notice(
            2024,
            '国办发明电〔2023〕7号',
            '2023-10-25',
            'https://www.gov.cn/zhengce/content/202310/content_6911527.htm',
        ),
        holidays: [
            period('元旦', '2024-01-01', '2024-01-01'),
            period('春节', '2024-02-10', '2024-02-17'),
            period('清明节', '2024-04-04', '2024-04-06'),
            period('劳动节', '2024-05-01', '2024-05-05'),
            period('端午节', '2024-06-10', '2024-06-10'),
            period('中秋节', '2024-09-15', '2024-09-17'),
            period('国庆节', '2024-10-01', '2024-10-07'),
        ],
        adjustedWorkdays: [
            workday('2024-02-04', '春节'),
            workday('2024-02-18', '春节'),
            workday('2024-04-07', '清明节'),
            workday('2024-04-28', '劳动节'),
            workday('2024-05-11', '劳动节'),
            workday('2024-09-14', '中秋节'),
            workday('2024-09-29', '国庆节'),
            workday('2024-10-12', '国庆节'),
        ],
        guangxiSanyuesan: guangxi(['2024-04-11', '2024-04-12'], []),
    },
    {
        year: 2025,
        source: notice(
            2025,
            '国办发明电〔2024〕12号',
            '2024-11-12',
            'https://www.gov.cn/zhengce/content/202411/content_6986382.htm',
        ),
        holidays: [
            period('元旦', '2025-01-01', '2025-01-01'),
            period('春节', '2025-01-28', '2025-02-04'),
            period('清明节', '2025-04-04', '2025-04-06'),
            period('劳动节', '2025-05-01', '2025-05-05'),
            period('端午节', '2025-05-31', '2025-06-02'),
            period('国庆节、中秋节', '2025-10-01', '2025-10-08'),
        ],
        adjustedWorkdays: [
            workday('2025-01-26', '春节'),
            workday('2025-02-08', '春节'),
            workday('2025-04-27', '劳动节'),
            workday('2025-09-28', '国庆节、中秋节'),
            workday('2025-10-11', '国庆节、中秋节'),
        ],
        guangxiSanyuesan: guangxi(['2025-03-31', '2025-04-01'], []),
    },
    {
        year: 2026,
        source: notice(
            2026,
            '国办发明电〔2025〕7号',
            '2025-11-04',
            'https://www.gov.cn/zhengce/content/202511/content_7047090.htm',
        ),
        holidays: [
            period('元旦', '2026-01-01', '2026-01-03'),
            period('春节', '2026-02-15', '2026-02-23'),
            period('清明节', '2026-04-04', '2026-04-06'),
            period('劳动节', '2026-05-01', '2026-05-05'),
            period('端午节', '2026-06-19', '2026-06-21'),
            period('中秋节', '2026-09-25', '2026-09-27'),
            period('国庆节', '2026-10-01', '2026-10-07'),
        ],
        adjustedWorkdays: [
            workday('2026-01-04', '元旦'),
            workday('2026-02-14', '春节'),
            workday('2026-02-28', '春节'),
            workday('2026-05-09', '劳动节'),
            workday('2026-09-20', '国庆节'),
            workday('2026-10-10', '国庆节'),
        ],
        guangxiSanyuesan: guangxi(['2026-04-17', '2026-04-18', '2026-04-19', '2026-04-20'], []),
    },

];
