import { errorText } from '../invoke';

const RULES: readonly { words: readonly string[]; message: string }[] = [
    { words: ['network', 'fetch', 'timed out', 'connection'], message: '网络开小差了，稍后再试' },
    { words: ['sign'], message: '更新包校验失败，已取消安装' },
    { words: ['403', '404'], message: '更新服务器暂时不可用，请稍后再试' },
    { words: ['placeholder'], message: '更新地址尚未配置，请联系内测管理员' },
];

/** One of five fixed messages for an updater failure; the rules are tried in order. */
export function updateErrorMessage(error: unknown): string {
    const text = errorText(error).toLowerCase();
    const rule = RULES.find(({ words }) => words.some((word) => text.includes(word)));
    return rule?.message ?? '更新失败，请稍后再试';
}
