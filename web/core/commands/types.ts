// Records as the native commands hand them to the page (camelCase keys). Planner records
// keep every member as it comes; the page relies only on the members named here.

export interface AuthUser {
    uid: string;
    email: string;
    isNewUser: boolean;
}

export interface SendEmailCodeResult {
    verificationId: string;
    expiresIn: number;
    isUser: boolean;
}

export type LanguagePreference = 'zh' | 'en';

export interface UserProfile {
    id: string;
    email: string | null;
    selectedOccupations: string[];
    occupationDetails: string[];
    topics: string[];
    languagePreference: string;
    customOccupation: string;
    subscription: string;
    subscriptionExpiry: string | null;
}

export interface GetUserProfileResult {
    exists: boolean;
    profile: UserProfile;
}

export interface UserProfileUpdate {
    uid?: string | null;
    email?: string | null;
    selectedOccupations?: string[];
    occupationDetails?: string[];
    topics?: string[];
    languagePreference?: string;
    customOccupation?: string;
}

export interface Bookmark {
    id?: string;
    url: string;
    name?: string;
    [member: string]: unknown;
}

export interface BookmarksResult {
    items: Bookmark[];
}

export type CategoryType = 'service' | 'professional' | 'infrastructure';

export interface WebsiteCategoryItem {
    id: string;
    name: string;
    icon: string;
    sortOrder: number;
    type: CategoryType;
    parentId: string | null;
    level: number;
    slug: string | null;
}

export interface NewsOptions {
    limit?: number | null;
    region?: string | null;
    editionDate?: string | null;
    edition?: string | null;
    uid?: string | null;
    occupations?: string[] | null;
    topics?: string[] | null;
    skipRelated?: boolean | null;
}

/** A record of the planner commands: an id and an update time, the rest kept as it comes. */
export interface WorkRecord {
    id: string;
    uid?: string;
    createdAt?: string;
    updatedAt?: string;
    [member: string]: unknown;
}

export type MemoKind = 'todo' | 'note';

export interface Memo extends WorkRecord {
    content?: string;
    isTodo?: boolean;
    isDone?: boolean;
    intentType?: string;
    dueDate?: string | null;
    goalId?: string | null;
}

export interface Goal extends WorkRecord {
    title?: string;
    periodType?: string;
    deadline?: string | null;
    status?: string;
}

export interface Review extends WorkRecord {
    goalId?: string | null;
    periodType?: string;
    content?: string;
    status?: string;
}

export interface CalendarCountdown extends WorkRecord {
    title?: string;
    targetDate?: string;
    category?: string;
    recurrence?: string;
    rule?: Record<string, unknown>;
    notes?: string;
}

export interface MemoPage {
    items: Memo[];
    hasMore: boolean;
}

export interface MemoReply {
    memo: Memo;
    deduped: boolean;
}

export interface ItemsReply<T> {
    items: T[];
}

export interface ItemReply<T> {
    item: T;
}

export interface OkReply {
    ok: boolean;
}

export interface InstalledBrowser {
    id: string;
    label: string;
    app: string;
}
