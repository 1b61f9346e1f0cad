import { openUrlWithBrowser } from '../../../core/browser/openUrlWithBrowser';
import { defaultServiceCategories } from '../../../core/catalog/seed';
import { invokeSearchWebsites } from '../../../core/commands/searchWebsites';
import { invokeUpsertWebsiteRecent } from '../../../core/commands/upsertWebsiteRecent';
import { logOpenWebsite } from '../../../core/logOpenWebsite';
import { useUiStore } from '../../../core/stores/uiStore';
import { recordUsage } from '../../../core/usage';
import { panelNames, resolveSiteAlias } from './aliases';
import type { VoiceIntent } from './parseVoiceCommand';

export interface VoiceIntentResult {
    ok: boolean;
    toast?: string;
}

const NOT_FOUND_SITE = '[未找到] 试试手动搜索';

async function openWebsite(target: string, uid: string | null): Promise<VoiceIntentResult> {
    const address = resolveSiteAlias(target);
    if (address !== null) {
        await openUrlWithBrowser(address);
        logOpenWebsite(null, address);
        invokeUpsertWebsiteRecent({ websiteId: null, url: address, name: target, icon: '', category: null });
        return { ok: true, toast: `[已执行] 打开 ${target}` };
    }
    try {
        const found = await invokeSearchWebsites(target, uid);
        const hit = found?.items?.[0];
        const url = (hit?.url ?? '').trim();
        if (!hit || url === '') return { ok: false, toast: NOT_FOUND_SITE };
        await openUrlWithBrowser(url);
        logOpenWebsite(hit.id, url);
        invokeUpsertWebsiteRecent({
            websiteId: hit.id,
            url,
            name: hit.name,
            icon: hit.icon,
            category: hit.category,
        });
        return { ok: true, toast: `[已执行] 打开 ${hit.name || target}` };
    } catch (error) {
        console.error('[voice] open_website failed', error);
        return { ok: false, toast: NOT_FOUND_SITE };
    }
}

export async function runVoiceIntent(intent: VoiceIntent, uid: string | null): Promise<VoiceIntentResult> {
    const ui = useUiStore.getState();
    switch (intent.type) {
        case 'open_memo':
            ui.openPanel('memo');
            recordUsage('voice_intent', 'open_memo');
            return { ok: true, toast: '[已执行] 打开便签' };
        case 'switch_category': {
            const { category } = intent;
            if (category === 'category' || category === 'news' || category === 'tools') {
                ui.openPanel(category);
                recordUsage('voice_intent', 'switch_category', { panel: category });
                return { ok: true, toast: `[已执行] 切换到${panelNames[category]}` };
            }
            const seed = defaultServiceCategories().find((c) => c.name === category);
            if (!seed) return { ok: false, toast: `[未找到] 没有「${category}」分类` };
            ui.openPanel('category');
            recordUsage('voice_intent', 'switch_category', { categoryId: seed.id, name: seed.name });
            return { ok: true, toast: `[已执行] 切换到${seed.name}` };
        }
        case 'open_website':
            return openWebsite(intent.target, uid);
        case 'search':
            ui.openPanel('category');
            ui.setVoiceSearchQuery(intent.query);
            return { ok: true, toast: `[已执行] 搜索 ${intent.query}` };
        case 'none':
            return { ok: true };
    }
}
