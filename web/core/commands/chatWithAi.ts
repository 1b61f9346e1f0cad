import { invokeCommand } from '../invoke';

export interface CoachAction {
    type: string;
    memoId?: string | null;
    goalId?: string | null;
    label?: string | null;
    draftTitle?: string | null;
}

export interface ChatWithAiResult {
    ok?: boolean;
    reply?: string | null;
    insight?: string | null;
    question?: string | null;
    scene?: string | null;
    cached?: boolean | null;
    actions?: CoachAction[] | null;
    notesSaved?: boolean | null;
    notes?: unknown;
    error?: string | null;
}

export interface ChatWithAiInput {
    action?: string;
    messages?: unknown[];
    uid?: string | null;
    lastScene?: string | null;
    notes?: unknown;
}

export async function invokeChatWithAi(input: ChatWithAiInput): Promise<ChatWithAiResult> {
    const action = input.action ?? 'chat';
    const hasMessages = Array.isArray(input.messages) && input.messages.length > 0;
    if (action === 'chat' && !hasMessages) throw new Error('消息不能为空');
    const args: Record<string, unknown> = { action, uid: String(input.uid ?? '').trim() };
    if (input.messages !== undefined) args.messages = input.messages;
    if (input.lastScene) args.lastScene = input.lastScene;
    if (input.notes !== undefined) args.notes = input.notes;
    return invokeCommand<ChatWithAiResult>('chat_with_ai', args);
}
