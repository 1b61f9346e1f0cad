import { useAuthStore } from './stores/authStore';

export function currentUserId(): string | null {
    const uid = useAuthStore.getState().user?.uid;
    return typeof uid === 'string' && uid.trim() !== '' ? uid : null;
}

export function requireUserId(): string {
    const uid = currentUserId();
    if (uid === null) throw new Error('请先登录');
    return uid;
}
